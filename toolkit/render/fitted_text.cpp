/*
 * Draws one line of text centred in a box. The text is shortened first, and its position is then
 * worked out from the width of what is left. The placement functions touch no X state, so they can
 * be called without a display.
 */
#include "toolkit/render/fitted_text.h"

#include <X11/Xlib.h>

#include <string>

#include "toolkit/render/font_cache.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/style.h"
#include "toolkit/render/text_width.h"

int fitted_text_inset(bool rounded, int font_height) {
  return rounded ? rounded_text_inset(font_height) : 2;
}

// Text 40 wide in a box from 0 to 100 leaves 60 spare and starts at 30. Text too wide to centre
// starts at the inset.
int fitted_text_x(int left, int right, int text_width, int inset) {
  const int spare = right - left - text_width;
  int h = spare / 2;
  if (spare < 0 || h < inset) h = inset;
  const int centred = left + h;
  const int right_aligned = right - inset - text_width;
  if (right_aligned < centred && right_aligned >= left + inset) return right_aligned;
  return centred;
}

int fitted_text_baseline(int top, int bottom, int ascent, int descent) {
  const int n = (bottom - top) + ascent - descent;
  // Plain division would round a negative n towards zero: -3 has to give -2, not -1.
  return top + (n >= 0 ? n / 2 : -((-n + 1) / 2));
}

void draw_fitted_text(Display* display, Drawable drawable, GC gc, const Style& style, int left,
                      int top, int right, int bottom, std::string_view text) {
  // Without a font or text nothing is drawn and the GC stays as it was.
  if (!style.font || text.empty()) return;
  const int inset = fitted_text_inset(rounded_active(), font_height(style.font));
  const std::string shown = fit_text(style, text, (right - left) - 2 * inset);
  if (shown.empty()) return;

  XSetFont(display, gc, style.font->fid);
  XSetForeground(display, gc, style.text_color);
  // Measures the shortened string, as the full text's width would shift it off centre.
  const int x = fitted_text_x(left, right, text_width(style.font, shown), inset);
  const int y = fitted_text_baseline(top, bottom, style.font->ascent, style.font->descent);
  XDrawString(display, drawable, gc, x, y, shown.data(), static_cast<int>(shown.size()));
}
