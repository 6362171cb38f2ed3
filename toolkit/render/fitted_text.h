#pragma once
#include <string_view>

#include "toolkit/render/x_forward.h"

struct Style;

// One line, shortened to fit and centred in the box (left, top, right, bottom).
void draw_fitted_text(Display* display, Drawable drawable, GC gc, const Style& style, int left,
                      int top, int right, int bottom, std::string_view text);

// Where draw_fitted_text places a line of `text_width` pixels in a box, with `inset`
// pixels kept clear at either side. Pure arithmetic, shared with tests.
int fitted_text_x(int left, int right, int text_width, int inset);
// Baseline centring the font's ascent and descent in the box; rounds towards minus infinity.
int fitted_text_baseline(int top, int bottom, int ascent, int descent);
// The horizontal text inset: larger with rounding on, so text clears the corners.
int fitted_text_inset(bool rounded, int font_height);
