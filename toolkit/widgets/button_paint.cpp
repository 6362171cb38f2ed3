/*
 * Paints a button in layers, each over the last: body, optional inner outline, fitted text, focus
 * rectangle. State changes the colors of a local Style, so the stored style keeps its own.
 */
#include <X11/Xlib.h>

#include <utility>

#include "toolkit/render/boxes.h"
#include "toolkit/render/fitted_text.h"
#include "toolkit/render/style.h"
#include "toolkit/widgets/button.h"

void paint(Button& button) { paint(button, button.common.window); }

void paint(Button& button, Drawable target) {
  WidgetCommon& w = button.common;
  if (!w.visible) return;
  Style style = resolve_style(w);
  if (!w.enabled) set_style_text(style, w, button.disabled_rgb);
  if (button.pressed) {
    std::swap(style.fill_color, style.active_fill_color);
    style.fill_rgb = style.active_fill_rgb;
  }
  reset_drawing_state(w);
  draw_button_body(w.display, target, w.gc, style, w.left, w.top, w.right, w.bottom);

  int width = box_width(w);
  int height = box_height(w);
  // The body's outline may have left the style's line width in the GC.
  set_line_width(w, 1);
  if (button.inner_outline) {
    XSetForeground(w.display, w.gc, style.outline_color);
    // Xlib takes width and height as unsigned, so a box smaller than the inset gets 0; a negative
    // size would turn into a huge one.
    XDrawRectangle(w.display, target, w.gc, w.left + 1, w.top + 1, width > 2 ? width - 2 : 0,
                   height > 2 ? height - 2 : 0);
  }
  draw_fitted_text(w.display, target, w.gc, style, w.left, w.top, w.right, w.bottom, w.text);
  if (w.focused) {
    XSetForeground(w.display, w.gc, style.outline_color);
    XDrawRectangle(w.display, target, w.gc, w.left + 3, w.top + 3,
                   width > 6 ? width - 6 : 0, height > 6 ? height - 6 : 0);
  }
  // Xlib queues requests on the client side; the flush sends them to the server now.
  XFlush(w.display);
}
