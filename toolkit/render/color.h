#pragma once
#include <cstdint>
#include <optional>

#include "toolkit/render/rgb.h"
#include "toolkit/render/x_forward.h"

/* Colour cache */
// RGB to an X pixel of the screen's default colormap, cached per (display, screen, colour)
// unless caching is disabled. A failed allocation gives the black pixel and is not stored.
uint32_t alloc_color(Display* display, int screen, int r, int g, int b);
inline uint32_t alloc_color(Display* display, int screen, Rgb c) {
  return alloc_color(display, screen, c.r, c.g, c.b);
}

// The pixel XAllocColor gives for the colour on a TrueColor screen of 24 bits with 8 a
// channel: the colour's own bits, worked out without asking the server. None on any
// other screen.
std::optional<uint32_t> true_color_pixel(Display* display, int screen, Rgb c);
// The pixel to draw a colour with: true_color_pixel where it is known, alloc_color
// otherwise. A window's colours cost no round trip on the usual screens.
uint32_t screen_pixel(Display* display, int screen, Rgb c);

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
