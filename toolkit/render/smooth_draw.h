#pragma once
#include "toolkit/render/rgb.h"
#include "toolkit/render/x_forward.h"

// Tells the smooth shapes the size of a drawable, so that they need not ask the server
// for it (one round trip per shape); the frame code does this for the pixmap it paints
// every frame into. The last drawable told is the one remembered.
void remember_drawable_size(Drawable d, int width, int height);

// True when drawn (or wholly outside the drawable); false: draw the plain way.
bool draw_smooth_rect(Display* display, Drawable d, GC gc, int x0, int y0, int x1, int y1,
                      int radius, Rgb top, Rgb bottom, Rgb border, double opacity,
                      const Rgb* backdrop);
