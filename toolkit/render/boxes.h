#pragma once
#include <vector>

#include "toolkit/render/pixel_rect.h"
#include "toolkit/render/rgb.h"
#include "toolkit/render/style.h"
#include "toolkit/render/x_forward.h"

// The box primitives widgets paint with. Boxes are (left, top, right, bottom) with
// right and bottom exclusive of the fill. With rounding active they composite smooth
// shaded shapes; otherwise they draw with plain core X requests.

struct SmoothFillRecord {
  bool flag = false;
  int left = 0, top = 0, right = 0, bottom = 0;
};

// Set by fill_panel when it drew the smooth shape; the graph reads and clears it.
extern bool panel_drawn_smooth;
// Written by every fill_box, consumed by outline_box.
extern SmoothFillRecord last_smooth_fill;

void fill_panel(Display* display, Drawable d, GC gc, const Style& style, int left, int top,
                int right, int bottom, Rgb base, bool shaded, double opacity,
                bool white_substitution);
void draw_box(Display* display, Drawable d, GC gc, const Style& style, int left, int top,
              int right, int bottom);
// draw_box for each box in turn; while rounding is active their smooth shapes are
// composited together, over one read-back of what lies under them all.
void draw_boxes(Display* display, Drawable d, GC gc, const Style& style,
                const std::vector<PixelRect>& boxes);
// How far past its box a primitive may draw: the soft edge and shadow of its smooth shape
// while rounding is active, otherwise its outline.
int box_overhang();
void fill_box(Display* display, Drawable d, GC gc, const Style& style, int left, int top,
              int right, int bottom);
void draw_button_body(Display* display, Drawable d, GC gc, const Style& style, int left, int top,
                      int right, int bottom);
void outline_box(Display* display, Drawable d, GC gc, const Style& style, int left, int top,
                 int right, int bottom);
