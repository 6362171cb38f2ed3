#include "toolkit/render/smooth_draw.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "toolkit/render/frame.h"
#include "toolkit/render/read_back.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/smooth_rect.h"

namespace {

// Composites are done a band of rows at a time, so that a large panel never needs a
// buffer (or a read-back image) of its whole size at once.
constexpr long pixels_per_band = 32 * 1024;

// The frame being painted knows its target's size; any other drawable is asked.
bool drawable_size(Display* display, Drawable d, const FrameCanvas* canvas, int& width,
                   int& height) {
  if (canvas) {
    width = canvas->width;
    height = canvas->height;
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

// Reads the drawable's pixels of `area` into the band buffer `base`, whose top-left corner
// is (X0, Y0) and whose rows are `stride` wide; (left, top) is where the shape's buffer
// starts. False when the server returns no image, as for a window partly off the screen.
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

// Puts the `parts` of a width x height buffer of 32-bit pixels whose top-left corner lies
// at (x, y), through an image that borrows them, marked LSB first.
bool put_pixels(Display* display, Drawable d, GC gc, std::vector<uint32_t>& pixels, int x, int y,
                int width, int height, const std::vector<PixelRect>& parts) {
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
    for (const PixelRect& part : parts) {
      XPutImage(display, d, gc, image, part.x0 - x, part.y0 - y, part.x0, part.y0,
                unsigned(part.width()), unsigned(part.height()));
    }
  }
  image->data = nullptr;
  XDestroyImage(image);
  return usable;
}

bool put_pixels(Display* display, Drawable d, GC gc, std::vector<uint32_t>& pixels, int x, int y,
                int width, int height) {
  return put_pixels(display, d, gc, pixels, x, y, width, height, {{x, y, x + width, y + height}});
}

// Fills the opaque interior `hole` of the shape with its rows' colours, a rectangle for
// each run of rows of one colour: far fewer bytes to the server than the pixels.
void fill_interior(Display* display, Drawable d, GC gc, const SmoothRectBuffer& shape, int left,
                   int top, const PixelRect& hole) {
  XGCValues saved;
  XGetGCValues(display, gc, GCForeground, &saved);
  auto colour_of_row = [&](int y) {
    return shape.pixels[std::size_t(y - top) * shape.width + (hole.x0 - left)] & 0xffffff;
  };
  for (int y = hole.y0; y < hole.y1;) {
    const uint32_t colour = colour_of_row(y);
    int end = y + 1;
    while (end < hole.y1 && colour_of_row(end) == colour) ++end;
    XSetForeground(display, gc, colour);
    XFillRectangle(display, d, gc, hole.x0, y, unsigned(hole.width()), unsigned(end - y));
    y = end;
  }
  XSetForeground(display, gc, saved.foreground);
}

enum class Composed { done, no_read_back, no_image };

// The parts of `area` outside `hole`: the rows above and below it, and beside it.
std::vector<PixelRect> around(const PixelRect& area, const PixelRect& hole) {
  if (hole.empty()) return {area};
  std::vector<PixelRect> parts = {
      {area.x0, area.y0, area.x1, hole.y0}, {area.x0, hole.y1, area.x1, area.y1},
      {area.x0, hole.y0, hole.x0, hole.y1}, {hole.x1, hole.y0, area.x1, hole.y1}};
  std::erase_if(parts, [](const PixelRect& part) { return part.empty(); });
  return parts;
}

// Composites the shape (buffer at left, top of `d`) over the pixels of `area` of `d`: over
// `background` when that is all that can lie there, otherwise over what is read back. Its
// opaque interior needs neither and is filled on the server.
Composed compose(Display* display, Drawable d, GC gc, const SmoothRectBuffer& shape,
                 const SmoothRectKey& key, int left, int top, const PixelRect& area,
                 std::optional<uint32_t> background) {
  const int width = area.width();
  const int band_rows = int(std::clamp<long>(pixels_per_band / width, 1, area.height()));
  PixelRect hole = opaque_interior(key, shape.margin);
  hole = intersection({hole.x0 + left, hole.y0 + top, hole.x1 + left, hole.y1 + top}, area);
  std::vector<uint32_t> pixels;
  for (int y0 = area.y0; y0 < area.y1; y0 += band_rows) {
    const PixelRect band{area.x0, y0, area.x1, std::min(area.y1, y0 + band_rows)};
    const PixelRect band_hole = intersection(band, hole);
    pixels.assign(std::size_t(width) * band.height(), background.value_or(0));
    if (!background) {
      for (const PixelRect& part : read_back_areas(band, band_hole)) {
        if (!read_back(display, d, shape, left, top, part, pixels.data(), band.x0, band.y0, width)) {
          return Composed::no_read_back;
        }
      }
    }
    const std::vector<PixelRect> parts = around(band, band_hole);
    for (const PixelRect& part : parts) {
      composite_region(shape, part.x0 - left, part.y0 - top,
                       pixels.data() + std::size_t(part.y0 - band.y0) * width + (part.x0 - band.x0),
                       part.width(), part.height(), std::size_t(width));
    }
    if (!put_pixels(display, d, gc, pixels, band.x0, band.y0, width, band.height(), parts)) {
      return Composed::no_image;
    }
  }
  if (!hole.empty()) fill_interior(display, d, gc, shape, left, top, hole);
  return Composed::done;
}

// The design's answer to a drawable that cannot be read back: the opaque variant over the
// look's backdrop, the whole buffer unclipped.
bool put_opaque_variant(Display* display, Drawable d, GC gc, const SmoothRectKey& key, int left,
                        int top) {
  SmoothRectBuffer flat = render_smooth_rect(key, false);
  return put_pixels(display, d, gc, flat.pixels, left, top, flat.width, flat.height);
}

}  // namespace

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
  FrameCanvas* canvas = active_canvas();
  if (canvas && canvas->target != d) canvas = nullptr;

  int dw, dh;
  if (!drawable_size(display, d, canvas, dw, dh)) return false;
  const int left = x0 - shape.margin;
  const int top_y = y0 - shape.margin;
  // Outside its ink the buffer is transparent: nothing there changes.
  const PixelRect ink{shape.ink.x0 + left, shape.ink.y0 + top_y, shape.ink.x1 + left,
                      shape.ink.y1 + top_y};
  const PixelRect area = intersection(ink, {0, 0, dw, dh});
  if (area.empty()) return true;
  std::optional<uint32_t> background;
  if (canvas) {
    if (bare_under(*canvas, ink, XNextRequest(display))) background = canvas->background;
    canvas->shapes_to = std::max(canvas->shapes_to, ink.y1);
  }
  switch (compose(display, d, gc, shape, key, left, top_y, area, background)) {
    case Composed::done:
      return true;
    case Composed::no_read_back:
      return put_opaque_variant(display, d, gc, key, left, top_y);
    case Composed::no_image:
      return false;
  }
  return false;
}
