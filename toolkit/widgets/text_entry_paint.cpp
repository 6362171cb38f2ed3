/*
 * Paints a text entry and reports the rectangle such a paint can touch. paint() lays down the
 * face, outline, selection, text or placeholder, and caret in that order, because each covers what
 * is beneath it. Positions come from the geometry functions that also place clicks, with one set
 * of metrics for the whole paint. The graphics context is shared, so each step sets the colour,
 * font or line width it depends on. paint_reach() repeats the same layout without drawing and has
 * to change together with the painters.
 */
#include <X11/Xlib.h>

#include "toolkit/render/boxes.h"
#include "toolkit/render/style.h"
#include "toolkit/render/theme.h"
#include "toolkit/widgets/text_entry.h"

namespace {

void paint_selection(const TextEntry& e, const TextMetrics& m, Drawable target) {
  const WidgetCommon& w = e.common;
  EntrySpan span = entry_selection_span(e, m);
  // Leaves 4 pixels free above and below: a box 24 high gets a band of 16, and one of 8 or less
  // gets none.
  int height = box_height(w) - 8;
  if (!span.shown || height <= 0) return;
  Rgb face = w.enabled ? e.bg_rgb : e.disabled_bg_rgb;
  // The face actually painted is passed in, so the selection is told apart from the disabled
  // background too.
  Rgb fill = visible_selection(e.selection_rgb, face, theme_color(role::accent, e.focus_rgb));
  XSetForeground(w.display, w.gc, pixel_of(w, fill));
  XFillRectangle(w.display, target, w.gc, span.x, w.top + 4, span.width, height);
}

void paint_text(const TextEntry& e, const Style& style, const TextMetrics& m, Drawable target) {
  const WidgetCommon& w = e.common;
  if (w.text.empty() || !style.font) return;
  int g = style.font->ascent - style.font->descent;
  // Centres ascent plus descent in the box: top 10, height 30, ascent 12 and descent 4 give 10 +
  // 38 / 2 = 29, so the text covers 17 to 33 around the middle, 25.
  int baseline = w.top + (g + box_height(w)) / 2;
  XSetFont(w.display, w.gc, style.font->fid);
  XSetForeground(w.display, w.gc, w.enabled ? style.text_color : pixel_of(w, e.disabled_rgb));
  // Bytes are drawn singly at their computed x, which keeps them in line with the caret and the
  // selection.
  for (const EntryGlyph& glyph : entry_glyphs(e, m))
    XDrawString(w.display, target, w.gc, glyph.x, baseline, &glyph.glyph, 1);
}

// Ignores scroll and alignment: with no text, entry_origin() returns the plain left inset.
void paint_placeholder(const TextEntry& e, const Style& style, int origin, Drawable target) {
  const WidgetCommon& w = e.common;
  if (!w.text.empty() || e.placeholder.empty() || !style.font) return;
  int baseline = w.top + (box_height(w) + style.font->ascent - style.font->descent) / 2;
  XSetFont(w.display, w.gc, style.font->fid);
  XSetForeground(w.display, w.gc, pixel_of(w, e.placeholder_rgb));
  XDrawString(w.display, target, w.gc, origin, baseline, e.placeholder.data(),
              static_cast<int>(e.placeholder.size()));
}

void paint_caret(const TextEntry& e, const TextMetrics& m, int origin, Drawable target) {
  const WidgetCommon& w = e.common;
  if (!w.focused || !w.enabled || !e.caret_on) return;
  int x = origin + prefix_width(e, e.caret, m) - e.scroll_x;
  // One pixel wide, whatever the focus ring left in the GC: a wider caret cuts into glyphs.
  set_line_width(w, 1);
  XSetForeground(w.display, w.gc, pixel_of(w, e.caret_rgb));
  XDrawLine(w.display, target, w.gc, x, w.top + 5, x, w.bottom - 5);
}

}  // namespace

PixelRect paint_reach(const TextEntry& entry) {
  const WidgetCommon& w = entry.common;
  PixelRect reach = box_reach(w);
  // Must return before the glyphs are added, or a hidden entry would report an area.
  if (reach.empty()) return reach;
  const TextMetrics m = widget_metrics(w);
  for (const EntryGlyph& glyph : entry_glyphs(entry, m)) {
    // Measures the character drawn, which for a masked byte is the asterisk.
    const int width = m.width(std::string_view(&glyph.glyph, 1));
    reach = bounding(reach, {glyph.x - 2, reach.y0, glyph.x + width + 2, reach.y1});
  }
  const int origin = entry_origin(entry, m);
  if (w.text.empty() && !entry.placeholder.empty()) {
    reach = bounding(reach, {origin - 2, reach.y0, origin + m.width(entry.placeholder) + 2, reach.y1});
  }
  // Counted even while the caret is hidden, so blinking or a change of focus does not alter the
  // reach.
  const int caret_x = origin + prefix_width(entry, entry.caret, m) - entry.scroll_x;
  return bounding(reach, {caret_x - 2, reach.y0, caret_x + 3, reach.y1});
}

void paint(TextEntry& entry) { paint(entry, entry.common.window); }

void paint(TextEntry& entry, Drawable target) {
  WidgetCommon& w = entry.common;
  if (!w.visible) return;
  Style style = resolve_style(w);
  TextMetrics m = text_metrics(style);
  reset_drawing_state(w);

  // The fill and outline colours go into copies, leaving the style that the text is drawn with as
  // it was resolved.
  Style face = style;
  set_style_fill(face, w, w.enabled ? entry.bg_rgb : entry.disabled_bg_rgb);
  fill_box(w.display, target, w.gc, face, w.left, w.top, w.right, w.bottom);
  Style outline = style;
  if (w.focused) {
    set_style_outline(outline, w, entry.focus_rgb);
    outline.line_width = 2;
  }
  outline_box(w.display, target, w.gc, outline, w.left, w.top, w.right, w.bottom);

  int origin = entry_origin(entry, m);
  paint_selection(entry, m, target);
  paint_text(entry, style, m, target);
  paint_placeholder(entry, style, origin, target);
  paint_caret(entry, m, origin, target);
  // Sends the buffered requests to the server without waiting for them to be carried out.
  XFlush(w.display);
}
