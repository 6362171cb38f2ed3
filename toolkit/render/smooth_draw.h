#pragma once
#include <vector>

#include "toolkit/render/rgb.h"
#include "toolkit/render/x_forward.h"

// True when drawn (or wholly outside the drawable); false: draw the plain way.
bool draw_smooth_rect(Display* display, Drawable d, GC gc, int x0, int y0, int x1, int y1,
                      int radius, Rgb top, Rgb bottom, Rgb border, double opacity,
                      const Rgb* backdrop);

// One shape of draw_smooth_rects: as the arguments of draw_smooth_rect.
struct SmoothShape {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  int radius = 0;
  Rgb top, bottom, border;
  double opacity = 1.0;
  const Rgb* backdrop = nullptr;
};
// Draws the shapes in their order as draw_smooth_rect would one after another, with one
// read-back of what lies under them all rather than one each. False (nothing drawn) when
// any of them cannot be drawn smoothly.
bool draw_smooth_rects(Display* display, Drawable d, GC gc, const std::vector<SmoothShape>& shapes);
