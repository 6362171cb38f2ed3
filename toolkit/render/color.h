#pragma once
#include <cstdint>

#include "toolkit/render/rgb.h"
#include "toolkit/render/x_forward.h"

/* Colour cache */
// RGB to an X pixel of the screen's default colormap, cached per (display, screen, colour)
// unless caching is disabled. A failed allocation gives the black pixel and is not stored.
uint32_t alloc_color(Display* display, int screen, int r, int g, int b);
inline uint32_t alloc_color(Display* display, int screen, Rgb c) {
  return alloc_color(display, screen, c.r, c.g, c.b);
}

// QUILLKIT_NO_CACHE exactly "1" or "on", read once per process on the first call.
bool caching_disabled();

/* Colour arithmetic (per channel, rounding halves away from zero) */
int lighten(int c, double f);
int darken(int c, double f);
int mix(int a, int b, double t);
// Integer arithmetic, quotient truncated; inline because compositing calls it per pixel.
inline int over(int fg, int bg, int alpha) { return (fg * alpha + bg * (255 - alpha)) / 255; }
int unpremultiply(int c, double cov, double a);
Rgb lighten(Rgb c, double f);
Rgb darken(Rgb c, double f);
Rgb mix(Rgb a, Rgb b, double t);
