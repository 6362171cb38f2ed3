// A text entry (no X server: the fallback 8-pixel font) driven by a sequence of keys,
// presses, drags and releases. The first bytes choose the filters and the box.
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz_support.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/widgets/keysyms.h"
#include "toolkit/widgets/text_entry.h"

namespace {

// Checks after every event that the entry's caret, anchor, text and scrolling stay within bounds,
// and that keys fire the callbacks as often as they should. make_entry spends the leading bytes on
// options and a starting text, then step plays one event at a time until the input runs out. The
// entry's callbacks count into a Counters object that key compares before and after each key.
constexpr unsigned long plain_key = 0x61;  // any keysym that only types
constexpr int fallback_glyph_width = 8;

struct Counters {
  int changes = 0;
  int enters = 0;
};

// Bytes above 127 fail whether char is signed (negative) or not (over 126).
bool printable(char c) { return c >= 32 && c <= 126; }

std::string printable_only(std::string_view bytes) {
  std::string kept;
  for (char c : bytes)
    if (printable(c)) kept += c;
  return kept;
}

TextEntry make_entry(FuzzInput& input, Counters& counters) {
  std::uint8_t flags = input.byte();
  // This state outlives a single input, so it is reset first; otherwise a saved input might not
  // reproduce its failure alone.
  rounded_look() = RoundedLook{};
  rounded_look().enabled = flags & 1;
  int left = input.in_range(0, 40);
  int width = input.in_range(0, 240);
  TextEntry entry = make_text_entry(nullptr, 0, 0, nullptr, nullptr, left, 0, width, 24);
  // For -1 and 0 check_invariants applies no length limit.
  entry.max_length = input.in_range(-1, 12);
  entry.case_mode = input.in_range(0, 3);
  entry.align = input.in_range(0, 2);
  entry.digits_only = (flags >> 1) & 1;
  entry.editable = !((flags >> 2) & 1);
  entry.select_all_on_click = (flags >> 3) & 1;
  entry.common.focused = (flags >> 4) & 1;
  entry.common.enabled = !((flags >> 5) & 1);
  entry.on_change = [&counters] { ++counters.changes; };
  entry.on_enter = [&counters] { ++counters.enters; };
  // Set last, because the first check already expects the text to obey the filters above. Only
  // this text is stripped of unprintable bytes beforehand; typed bytes reach the entry raw.
  set_text(entry, printable_only(input.take(input.in_range(0, 16))));
  return entry;
}

void check_invariants(const TextEntry& entry, const char* step) {
  const std::string& text = entry.common.text;
  int length = static_cast<int>(text.size());
  // Both are positions between characters, so the length itself is valid.
  FUZZ_CHECK(entry.caret >= 0 && entry.caret <= length && entry.anchor >= 0 &&
                 entry.anchor <= length,
             "after %s: caret %d, anchor %d, text %s", step, entry.caret, entry.anchor,
             quoted(text).c_str());
  FUZZ_CHECK(entry.max_length <= 0 || length <= entry.max_length,
             "after %s: %d bytes with max_length %d", step, length, entry.max_length);
  for (char c : text) {
    FUZZ_CHECK(printable(c), "after %s: unprintable byte in %s", step, quoted(text).c_str());
    FUZZ_CHECK(!entry.digits_only || (c >= '0' && c <= '9'), "after %s: digits only, text %s",
               step, quoted(text).c_str());
    FUZZ_CHECK(!(entry.case_mode == 1 && c >= 'a' && c <= 'z') &&
                   !(entry.case_mode == 2 && c >= 'A' && c <= 'Z'),
               "after %s: case mode %d, text %s", step, entry.case_mode, quoted(text).c_str());
  }
  FUZZ_CHECK(entry.scroll_x >= 0, "after %s: scroll_x %d", step, entry.scroll_x);
  // Negative when the box is narrower than its two insets; no caret position could then fit, so
  // the check below is skipped.
  int room = box_width(entry.common) - 2 * entry_inset();
  // A caret at 10 with scroll_x 30 stands at 80 - 30 = 50, which must lie within 0 and room.
  int caret_x = fallback_glyph_width * entry.caret - entry.scroll_x;
  FUZZ_CHECK(room < 0 || (caret_x >= 0 && caret_x <= room),
             "after %s: caret at %d of %d visible pixels (scroll_x %d)", step, caret_x, room,
             entry.scroll_x);
}

// Keyboard edits report themselves; everything else leaves the callbacks alone.
void key(TextEntry& entry, Counters& counters, unsigned long keysym, std::string_view typed,
         const char* step) {
  std::string before = entry.common.text;
  int changes = counters.changes;
  int enters = counters.enters;
  bool consumed = on_key(entry, keysym, typed);
  bool is_enter = keysym == keysym::return_key || keysym == keysym::kp_enter;
  // Only a changed text demands exactly one on_change call. A consumed key that leaves the text
  // the same is not held to a count.
  if (entry.common.text != before) {
    FUZZ_CHECK(counters.changes == changes + 1, "%s changed %s to %s with %d on_change calls",
               step, quoted(before).c_str(), quoted(entry.common.text).c_str(),
               counters.changes - changes);
  }
  if (!consumed) {
    FUZZ_CHECK(entry.common.text == before && counters.changes == changes,
               "%s was not consumed but edited", step);
  }
  // A consumed Return or KP_Enter calls on_enter once; any other key, or one not consumed, must
  // not call it.
  FUZZ_CHECK(counters.enters == enters + (is_enter && consumed ? 1 : 0),
             "%s: %d on_enter calls", step, counters.enters - enters);
}

// One event from the input; returns its name for the invariant messages.
const char* step(TextEntry& entry, Counters& counters, FuzzInput& input) {
  struct KeyRow {
    unsigned long keysym;
    const char* name;
  };
  static constexpr KeyRow keys[] = {
      {keysym::left, "Left"},          {keysym::right, "Right"},
      {keysym::home, "Home"},          {keysym::end, "End"},
      {keysym::backspace, "BackSpace"}, {keysym::delete_key, "Delete"},
      {keysym::return_key, "Return"},  {keysym::kp_enter, "KP_Enter"}};
  constexpr int key_count = sizeof keys / sizeof keys[0];
  const WidgetCommon& w = entry.common;
  // Twelve choices: 0 to 7 pick a row of keys, 8 types, 9 presses, 10 drags and 11 releases.
  int choice = input.byte() % (key_count + 4);
  if (choice < key_count) {
    key(entry, counters, keys[choice].keysym, {}, keys[choice].name);
    return keys[choice].name;
  }
  switch (choice - key_count) {
    case 0:
      // Up to 31 raw bytes arrive as one key event, so a single call can overrun max_length or mix
      // allowed and refused characters.
      key(entry, counters, plain_key, input.take(input.byte() % 32), "typing");
      return "typing";
    case 1: {
      // Reaches 20 pixels past either side of the box, so presses outside it are tried too.
      int x = w.left + input.in_range(-20, box_width(w) + 20);
      int y = input.in_range(-4, box_height(w) + 4);
      on_press(entry, x, y, input.byte() % 4 == 0 ? 3 : 1);
      return "a press";
    }
    case 2:
      // Nothing ties a drag or release to an earlier press; the invariants must hold in any order.
      on_drag(entry, w.left + input.in_range(-40, box_width(w) + 40));
      return "a drag";
    default:
      on_release(entry, input.byte() % 4 == 0 ? 3 : 1);
      return "a release";
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Runs before the first input, so the caller's environment cannot make results differ between
  // machines.
  unsetenv("QUILLKIT_ROUNDED");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input{data, size};
  // Declared before the entry, whose callbacks hold a reference to it, so that it outlives them.
  Counters counters;
  TextEntry entry = make_entry(input, counters);
  check_invariants(entry, "set_text");
  // Each step takes at least one byte, so the loop ends; an event cut short reads zeros for the
  // rest.
  while (!input.empty()) {
    const char* name = step(entry, counters, input);
    check_invariants(entry, name);
  }
  return 0;
}
