/*
 * Turns presses, drags and keys into changes of a single-line field's text, caret, selection and
 * scroll offset. Byte k sits at origin plus prefix width minus scroll_x, and clicks, glyphs and
 * the selection all use that sum, so they agree on where a byte starts. The handlers settle caret
 * and anchor first and call scroll_caret_into_view() afterwards, since it follows the final caret.
 * A selection is nothing more than caret differing from anchor, so an edit ends by making them
 * equal. on_key() clamps both indices before the editing helpers run, because those take them as
 * valid positions.
 */
#include "toolkit/widgets/text_entry.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "toolkit/render/rounded_look.h"
#include "toolkit/render/theme.h"
#include "toolkit/widgets/keysyms.h"

TextEntry make_text_entry(Display* display, int screen, Window window, GC gc, StyleSet* styles,
                          int x, int y, int width, int height) {
  TextEntry e;
  e.common = make_common(display, screen, window, gc, styles, x, y, width, height, "GtkEntry",
                         "Sample text");
  // The caret starts behind the last byte with nothing selected: the 11 bytes of the sample text
  // give 11 for both.
  e.caret = e.anchor = static_cast<int>(e.common.text.size());
  // The colours are copied out of the theme here, so a later change of theme does not reach these
  // fields by itself.
  e.bg_rgb = theme_color(role::background, {255, 255, 255});
  e.disabled_bg_rgb = theme_color(role::surface, {235, 235, 235});
  e.focus_rgb = theme_color(role::accent, {60, 120, 200});
  e.selection_rgb = theme_color(role::selection, {180, 205, 245});
  e.placeholder_rgb = theme_color(role::muted, {150, 150, 150});
  e.disabled_rgb = theme_color(role::muted, {140, 140, 140});
  e.caret_rgb = theme_color(role::foreground, {20, 20, 20});
  return e;
}

// The caller owns the returned entry and must delete it.
TextEntry* new_text_entry(Display* display, int screen, Window window, GC gc, StyleSet* styles,
                          int x, int y, int width, int height) {
  return new TextEntry(make_text_entry(display, screen, window, gc, styles, x, y, width, height));
}

// [SECTION] Caret geometry

int entry_inset() {
  if (!rounded_active()) return 8;
  const RoundedLook& look = rounded_look();
  // The radius is held to 0 .. 40 before scaling, so an extreme setting cannot push the text
  // arbitrarily far in.
  return round_half_away(std::min(std::max(look.base_radius, 0), 40) * look.inset_scale);
}

// Alignment shares out only the space the text leaves free. A box 100 wide with inset 8 and text
// 40 wide has 44 free: centring (1) adds 22, any other positive value adds all 44. Text wider than
// the room starts at the left inset, which is what scroll_x counts from.
int entry_origin(const TextEntry& entry, const TextMetrics& m) {
  const WidgetCommon& w = entry.common;
  int inset = entry_inset();
  int origin = w.left + inset;
  if (entry.align > 0 && !w.text.empty()) {
    int free = box_width(w) - 2 * inset - m.width(w.text);
    if (free > 0) origin += entry.align == 1 ? free / 2 : free;
  }
  return origin;
}

int prefix_width(const TextEntry& entry, int k, const TextMetrics& m) {
  if (k <= 0) return 0;
  const std::string& text = entry.common.text;
  // A k past the end measures the whole text, so a caret left stale by an owner's rewrite still
  // has a position.
  return m.width(std::string_view(text).substr(0, std::min<size_t>(k, text.size())));
}

int nearest_caret(const TextEntry& entry, int x, const TextMetrics& m) {
  // Undoes the scroll and the origin, so that t compares directly with prefix widths.
  int t = x + entry.scroll_x - entry_origin(entry, m);
  int best = 0;
  int best_distance = std::abs(t);
  int length = static_cast<int>(entry.common.text.size());
  for (int k = 1; k <= length; ++k) {
    int distance = std::abs(prefix_width(entry, k, m) - t);
    // The strict comparison leaves a tie with the earlier position: at 8 pixels a byte, t = 12 is
    // 4 away from both 1 and 2, and 1 is kept.
    if (distance < best_distance) {
      best = k;
      best_distance = distance;
    }
  }
  return best;
}

// Moves scroll_x by the least that shows the caret. With room for 100, a caret at 130 scrolls to
// 30; moved back to 16 it scrolls to 16, and anywhere from 30 to 130 it would have left 30 alone.
// The left-edge test comes second so that it wins when the room is negative.
void scroll_caret_into_view(TextEntry& entry, const TextMetrics& m) {
  int a = prefix_width(entry, entry.caret, m);
  int room = box_width(entry.common) - 2 * entry_inset();
  if (a - entry.scroll_x > room) entry.scroll_x = a - room;
  if (a < entry.scroll_x) entry.scroll_x = a;
  if (entry.scroll_x < 0) entry.scroll_x = 0;
}

std::vector<EntryGlyph> entry_glyphs(const TextEntry& entry, const TextMetrics& m) {
  const WidgetCommon& w = entry.common;
  std::vector<EntryGlyph> glyphs;
  int origin = entry_origin(entry, m);
  // Masking swaps only the character drawn. Positions still come from the real bytes, so caret and
  // selection need no case for passwords.
  bool masked = entry.password && !entry.reveal;
  int length = static_cast<int>(w.text.size());
  for (int k = 0; k < length; ++k) {
    int start = prefix_width(entry, k, m);
    int x = origin + start - entry.scroll_x;
    int right_edge = x + prefix_width(entry, k + 1, m) - start;
    // With left = 10, a glyph ending at 13 is skipped and one ending at 14 is kept.
    if (right_edge > w.left + 3 && x < w.right - 3)
      glyphs.push_back({k, x, masked ? '*' : w.text[k]});
  }
  return glyphs;
}

EntrySpan entry_selection_span(const TextEntry& entry, const TextMetrics& m) {
  const WidgetCommon& w = entry.common;
  EntrySpan span;
  if (entry.caret == entry.anchor || (!w.focused && entry.hide_selection_unfocused)) return span;
  int shift = entry_origin(entry, m) - entry.scroll_x;
  int x0 = shift + prefix_width(entry, std::min(entry.caret, entry.anchor), m);
  int x1 = shift + prefix_width(entry, std::max(entry.caret, entry.anchor), m);
  // Clipping a selection at -20 .. 50 in a box from 0 to 100 leaves 3 .. 50, 47 wide. One scrolled
  // wholly out ends up with x1 <= x0 and stays unshown.
  x0 = std::max(x0, w.left + 3);
  x1 = std::min(x1, w.right - 3);
  if (x1 <= x0) return span;
  span.shown = true;
  span.x = x0;
  span.width = x1 - x0;
  return span;
}

// [SECTION] Editing

namespace {

// Takes an unsigned char so that bytes above 127 compare as large values, not negative ones, and
// are refused along with control characters.
bool printable(unsigned char c) { return c >= 32 && c <= 126; }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }

// Mode 1 raises and mode 2 lowers ASCII letters, whatever the locale; other modes change nothing.
char apply_case(char c, int case_mode) {
  if (case_mode == 1 && c >= 'a' && c <= 'z') return static_cast<char>(c - 'a' + 'A');
  if (case_mode == 2 && c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
  return c;
}

int length_of(const TextEntry& e) { return static_cast<int>(e.common.text.size()); }

// The owner may rewrite `text` directly; edits must never index past it.
void clamp_indices(TextEntry& e) {
  e.caret = std::clamp(e.caret, 0, length_of(e));
  e.anchor = std::clamp(e.anchor, 0, length_of(e));
}

bool has_selection(const TextEntry& e) { return e.caret != e.anchor; }

// Both indices must lie within the text, as erase() throws for a start past the end. Caret 5 and
// anchor 2 erase three bytes from 2 and leave both at 2.
void delete_selection(TextEntry& e) {
  int s = std::min(e.caret, e.anchor);
  int end = std::max(e.caret, e.anchor);
  e.common.text.erase(s, end - s);
  e.caret = e.anchor = s;
}

// The result says whether the text changed, which on_key() needs to decide about on_change.
bool backspace(TextEntry& e) {
  if (has_selection(e)) {
    delete_selection(e);
  } else if (e.caret > 0) {
    e.common.text.erase(e.caret - 1, 1);
    e.anchor = --e.caret;
  } else {
    return false;
  }
  return true;
}

bool delete_forward(TextEntry& e) {
  if (has_selection(e)) {
    delete_selection(e);
  } else if (e.caret < length_of(e)) {
    e.common.text.erase(e.caret, 1);
    e.anchor = e.caret;
  } else {
    return false;
  }
  return true;
}

bool insert_typed(TextEntry& e, std::string_view typed, const TextMetrics& m) {
  if (typed.empty() || !printable(static_cast<unsigned char>(typed[0]))) return false;
  // The selection goes before the length check, so typing over a selection in a full field has
  // room.
  if (has_selection(e)) delete_selection(e);
  for (char c : typed) {
    unsigned char byte = static_cast<unsigned char>(c);
    // A filtered byte is passed over without using up max_length, while a full field ends the
    // loop.
    if (!printable(byte) || (e.digits_only && !digit(byte))) continue;
    if (e.max_length > 0 && length_of(e) >= e.max_length) break;
    e.common.text.insert(e.caret, 1, apply_case(c, e.case_mode));
    ++e.caret;
  }
  e.anchor = e.caret;
  scroll_caret_into_view(e, m);
  fire(e.on_change);
  return true;
}

void move_caret(TextEntry& e, int caret, const TextMetrics& m) {
  e.caret = e.anchor = caret;
  scroll_caret_into_view(e, m);
}

}  // namespace

void set_text(TextEntry& entry, std::string text) {
  std::string kept;
  for (char c : text) {
    if (entry.digits_only && !digit(static_cast<unsigned char>(c))) continue;
    kept += apply_case(c, entry.case_mode);
  }
  // The cut follows the filter, so dropped bytes do not count: digits only with a limit of 3 turns
  // "a1b2c34" into "123".
  if (entry.max_length > 0 && kept.size() > static_cast<size_t>(entry.max_length))
    kept.resize(entry.max_length);
  entry.common.text = std::move(kept);
  entry.caret = entry.anchor = length_of(entry);
  // Starting again from 0 discards the old text's offset; the call below then scrolls just far
  // enough to show the end.
  entry.scroll_x = 0;
  scroll_caret_into_view(entry, widget_metrics(entry.common));
}

bool on_press(TextEntry& entry, int x, int y, int mouse_button) {
  WidgetCommon& w = entry.common;
  if (mouse_button != 1 || !w.enabled || !hit_test(w, x, y)) return false;
  TextMetrics m = widget_metrics(w);
  w.focused = 1;
  entry.caret_on = 1;
  if (entry.select_all_on_click) {
    entry.anchor = 0;
    entry.caret = length_of(entry);
  } else {
    entry.caret = entry.anchor = nearest_caret(entry, x, m);
  }
  // From here until release on_drag() moves the caret alone, and the anchor set above stays as the
  // selection's fixed end.
  entry.mouse_selecting = 1;
  scroll_caret_into_view(entry, m);
  return true;
}

// There is no hit test, so the pointer may leave the box; the caret follows it and the text
// scrolls along.
void on_drag(TextEntry& entry, int x) {
  if (!entry.mouse_selecting) return;
  TextMetrics m = widget_metrics(entry.common);
  entry.caret = nearest_caret(entry, x, m);
  scroll_caret_into_view(entry, m);
}

// Ends the drag wherever the pointer is, and consumes only a release whose press this entry took.
bool on_release(TextEntry& entry, int mouse_button) {
  if (mouse_button != 1 || !entry.mouse_selecting) return false;
  entry.mouse_selecting = 0;
  return true;
}

bool on_key(TextEntry& entry, unsigned long keysym, std::string_view typed) {
  if (!entry.common.focused || !entry.common.enabled) return false;
  entry.caret_on = 1;
  clamp_indices(entry);
  TextMetrics m = widget_metrics(entry.common);
  // Taken after the clamp, so both ends of the selection are valid caret positions.
  int s = std::min(entry.caret, entry.anchor);
  int e = std::max(entry.caret, entry.anchor);
  // Bit 7 folds keypad Enter onto Return.
  if ((keysym & ~0x80UL) == keysym::return_key) {
    fire(entry.on_enter);
    return true;
  }
  switch (keysym) {
    case keysym::left:
      // With a selection, the arrows collapse it to the side they point to instead of stepping:
      // caret 5 and anchor 2 give 2 for Left and 5 for Right.
      move_caret(entry, has_selection(entry) ? s : std::max(entry.caret - 1, 0), m);
      return true;
    case keysym::right:
      move_caret(entry, has_selection(entry) ? e : std::min(entry.caret + 1, length_of(entry)),
                 m);
      return true;
    case keysym::home:
      move_caret(entry, 0, m);
      return true;
    case keysym::end:
      move_caret(entry, length_of(entry), m);
      return true;
    default:
      break;
  }
  // Comes after Return and the caret keys, so a read-only field can still be moved through.
  if (!entry.editable) return false;
  if (keysym == keysym::backspace || keysym == keysym::delete_key) {
    bool changed = keysym == keysym::backspace ? backspace(entry) : delete_forward(entry);
    if (changed) {
      scroll_caret_into_view(entry, m);
      fire(entry.on_change);
    }
    // Consumed even with nothing to delete, but on_change fires only for a real change.
    return true;
  }
  return insert_typed(entry, typed, m);
}
