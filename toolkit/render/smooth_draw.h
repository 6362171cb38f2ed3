#pragma once
#include "toolkit/render/rgb.h"
#include "toolkit/render/x_forward.h"

// True when drawn (or wholly outside the drawable); false: draw the plain way.
bool draw_smooth_rect(Display* display, Drawable d, GC gc, int x0, int y0, int x1, int y1,
                      int radius, Rgb top, Rgb bottom, Rgb border, double opacity,
                      const Rgb* backdrop);
