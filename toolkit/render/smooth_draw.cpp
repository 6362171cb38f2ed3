#include "toolkit/render/smooth_draw.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "toolkit/render/read_back.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/smooth_rect.h"

namespace {

struct KnownDrawable {
  Drawable drawable = 0;
  int width = 0;
  int height = 0;
};
KnownDrawable known_drawable;

bool drawable_size(Display* display, Drawable d, int& width, int& height) {
  if (d != 0 && d == known_drawable.drawable) {
    width = known_drawable.width;
    height = known_drawable.height;
    return true;
  }
  Window root;
  int gx, gy;
  unsigned int dw, dh, border_width, depth;
  if (!XGetGeometry(display, d, &root, &gx, &gy, &dw, &dh, &border_width, &depth)) return false;
  width = int(dw);
  height = int(dh);
  return true;
}

bool visual_supports_blending(Display* display) {
  const int screen = DefaultScreen(display);
  return DefaultVisual(display, screen)->c_class == TrueColor &&
         DefaultDepth(display, screen) >= 24;
}

const SmoothRectBuffer& cached_render(const SmoothRectKey& key) {
  SmoothRectCache& cache = smooth_rect_cache();
  if (const SmoothRectBuffer* hit = cache.find(key)) return *hit;
  return cache.insert(key, render_smooth_rect(key, true));
}

// Reads the drawable's pixels of `area` into the clipped area's buffer `base`, whose
// top-left corner is (X0, Y0) and whose rows are `stride` wide; (left, top) is where the
// shape's buffer starts. False when the server returns no image, as for a window partly
// off the screen.
bool read_back(Display* display, Drawable d, const SmoothRectBuffer& shape, int left, int top,
               const PixelRect& area, uint32_t* base, int X0, int Y0, int stride) {
  const int width = area.x1 - area.x0;
  const int height = area.y1 - area.y0;
  XImage* image = XGetImage(display, d, area.x0, area.y0, unsigned(width), unsigned(height),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  uint32_t* out = base + std::size_t(area.y0 - Y0) * stride + (area.x0 - X0);
  read_window_pixels(image, shape, area.x0 - left, area.y0 - top, width, height, out,
                     std::size_t(stride));
  XDestroyImage(image);
  return true;
}

// Puts 32-bit pixels at (x, y) through an image that borrows them, marked LSB first.
bool put_pixels(Display* display, Drawable d, GC gc, std::vector<uint32_t>& pixels, int x, int y,
                int width, int height) {
  if constexpr (std::endian::native == std::endian::big) {
    for (uint32_t& p : pixels) p = __builtin_bswap32(p);
  }
  const int screen = DefaultScreen(display);
  XImage* image = XCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen),
                               ZPixmap, 0, reinterpret_cast<char*>(pixels.data()), width, height,
                               32, 0);
  if (!image) return false;
  // Our buffer holds exactly four bytes per pixel; another layout would garble it.
  const bool usable = image->bits_per_pixel == 32 && image->bytes_per_line == 4 * width;
  if (usable) {
    image->byte_order = LSBFirst;
    XPutImage(display, d, gc, image, 0, 0, x, y, width, height);
  }
  image->data = nullptr;
  XDestroyImage(image);
  return usable;
}

}  // namespace

void remember_drawable_size(Drawable d, int width, int height) {
  known_drawable = {d, width, height};
}

bool draw_smooth_rect(Display* display, Drawable d, GC gc, int x0, int y0, int x1, int y1,
                      int radius, Rgb top, Rgb bottom, Rgb border, double opacity,
                      const Rgb* backdrop) {
  const int w = x1 - x0;
  const int h = y1 - y0;
  if (w <= 2 || h <= 2) return false;
  if (!visual_supports_blending(display)) return false;

  const RoundedLook& look = rounded_look();
  SmoothRectKey key{w,
                    h,
                    std::min(radius, std::min(w, h) / 2),
                    look.border_width,
                    look.shadow_offset,
                    look.shadow_blur,
                    opacity * look.shadow_opacity,
                    top,
                    bottom,
                    border,
                    backdrop ? *backdrop : look.backdrop};
  const SmoothRectBuffer& shape = cached_render(key);
  const int m = shape.margin;

  int dw, dh;
  if (!drawable_size(display, d, dw, dh)) return false;

  const int X0 = std::max(x0 - m, 0);
  const int Y0 = std::max(y0 - m, 0);
  const int X1 = std::min(dw, x0 - m + shape.width);
  const int Y1 = std::min(dh, y0 - m + shape.height);
  if (X1 <= X0 || Y1 <= Y0) return true;
  const int cw = X1 - X0;
  const int ch = Y1 - Y0;

  const int left = x0 - m;
  const int top_y = y0 - m;
  // Reused between calls: drawing happens on one thread only.
  static std::vector<uint32_t> pixels;
  pixels.resize(std::size_t(cw) * ch);
  PixelRect opaque = opaque_interior(key, m);
  opaque = {opaque.x0 + left, opaque.y0 + top_y, opaque.x1 + left, opaque.y1 + top_y};
  for (const PixelRect& area : read_back_areas({X0, Y0, X1, Y1}, opaque)) {
    if (!read_back(display, d, shape, left, top_y, area, pixels.data(), X0, Y0, cw)) {
      SmoothRectBuffer flat = render_smooth_rect(key, false);
      return put_pixels(display, d, gc, flat.pixels, left, top_y, flat.width, flat.height);
    }
  }
  composite_region(shape, X0 - left, Y0 - top_y, pixels, cw, ch);
  return put_pixels(display, d, gc, pixels, X0, Y0, cw, ch);
}
