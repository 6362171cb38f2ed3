/*
 * Draws a label with Xlib and tells which area its pixels may touch. Both jobs take their
 * positions from label_layout, so the reported area follows the same lines and highlight that
 * paint draws. Painting fills the highlight first and puts the text over it.
 */
#include <X11/Xlib.h>

#include "toolkit/widgets/label.h"

PixelRect paint_reach(const Label& label) {
  const WidgetCommon& w = label.common;
  if (!w.visible) return {};
  const TextMetrics m = widget_metrics(w);
  const LabelLayout layout = label_layout(label, m);
  PixelRect reach;
  for (const LabelLine& line : layout.lines) {
    reach = bounding(reach, {line.x, line.top, line.x + m.width(line.text), line.top + layout.line_height});
  }
  const LabelHighlight& h = layout.highlight;
  // A label that is hidden or has no line that fits yields an empty rectangle, which is returned
  // without the margin.
  if (h.shown) reach = bounding(reach, {h.x, h.y, h.x + h.width, h.y + h.height});
  // Glyphs may reach a little past their advance and the line.
  return reach.empty() ? reach : grown(reach, 2, 2, 2, 2);
}

void paint(Label& label) { paint(label, label.common.window); }

void paint(Label& label, Drawable target) {
  WidgetCommon& w = label.common;
  if (!w.visible) return;
  Style style = resolve_style(w);
  if (!w.enabled) set_style_text(style, w, label.disabled_rgb);
  TextMetrics m = text_metrics(style);
  LabelLayout layout = label_layout(label, m);
  reset_drawing_state(w);

  const LabelHighlight& h = layout.highlight;
  if (h.shown && h.width > 0 && h.height > 0) {
    XSetForeground(w.display, w.gc, pixel_of(w, label.selection_rgb));
    XFillRectangle(w.display, target, w.gc, h.x, h.y, h.width, h.height);
  }
  // Without a font the highlight is still filled, but no text is drawn.
  if (style.font) {
    for (const LabelLine& line : layout.lines) {
      if (line.text.empty()) continue;
      XSetFont(w.display, w.gc, style.font->fid);
      XSetForeground(w.display, w.gc, style.text_color);
      // XDrawString takes the baseline, not the top, hence the added ascent.
      XDrawString(w.display, target, w.gc, line.x, line.top + style.font->ascent,
                  line.text.data(), static_cast<int>(line.text.size()));
    }
  }
  XFlush(w.display);
}
