#include "toolkit/render/smooth_draw.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "toolkit/render/frame.h"
#include "toolkit/render/read_back.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/smooth_rect.h"

namespace {

// Composites are done a band of rows at a time, so that a large panel never needs a
// buffer (or a read-back image) of its whole size at once: 16 kB each.
constexpr long pixels_per_band = 4 * 1024;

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
// is (X0, Y0) and whose rows are `stride` wide. With a lone shape (buffer at left, top)
// the pixels it covers opaquely are skipped. False when the server returns no image, as
// for a window partly off the screen.
bool read_back(Display* display, Drawable d, const SmoothRectBuffer* shape, int left, int top,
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
  auto colour_of_row = [&](int y) { return shape.pixel(hole.x0 - left, y - top) & 0xffffff; };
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

// Composites `shape` over the `part` of the band buffer `pixels` (whose top-left corner is
// (band.x0, band.y0) and whose rows are band.width() wide); the shape's buffer starts at
// (left, top).
void composite_part(const SmoothRectBuffer& shape, int left, int top, const PixelRect& band,
                    const PixelRect& part, std::vector<uint32_t>& pixels) {
  composite_region(shape, part.x0 - left, part.y0 - top,
                   pixels.data() + std::size_t(part.y0 - band.y0) * band.width() + (part.x0 - band.x0),
                   part.width(), part.height(), std::size_t(band.width()));
}

// What the frame knows lies under `band`: its background, and the shapes it composited
// there before, composited again in their order.
void known_pixels(const FrameCanvas& canvas, const PixelRect& band, std::vector<uint32_t>& pixels) {
  pixels.assign(std::size_t(band.width()) * band.height(), canvas.background);
  for (const FrameShape& earlier : canvas.shapes) {
    const PixelRect part = intersection(band, earlier.ink);
    if (part.empty()) continue;
    if (earlier.fill) {
      for (int y = part.y0; y < part.y1; ++y) {
        uint32_t* row = pixels.data() + std::size_t(y - band.y0) * band.width();
        std::fill(row + (part.x0 - band.x0), row + (part.x1 - band.x0), *earlier.fill);
      }
      continue;
    }
    // Looked up without inserting: an insertion may empty the cache under the caller.
    const SmoothRectBuffer* buffer = smooth_rect_cache().find(earlier.key);
    SmoothRectBuffer rendered;
    if (!buffer) {
      rendered = render_smooth_rect(earlier.key, true);
      buffer = &rendered;
    }
    composite_part(*buffer, earlier.left, earlier.top, band, part, pixels);
  }
}

// A shape to draw: its key, its rendered buffer with its top-left corner, and its ink, in
// the drawable's pixels.
struct Placed {
  SmoothRectKey key;
  const SmoothRectBuffer* buffer = nullptr;
  int left = 0, top = 0;
  PixelRect ink;
};

// Composites the shapes in order over the pixels of `area` of `d`: over what the frame
// knows lies there when it does (`known`), otherwise over what is read back. A lone
// shape's opaque interior needs neither and is filled on the server.
Composed compose(Display* display, Drawable d, GC gc, const std::vector<Placed>& shapes,
                 const PixelRect& area, const FrameCanvas* known) {
  const bool lone = shapes.size() == 1;
  const Placed& first = shapes.front();
  PixelRect hole;
  if (lone) {
    hole = opaque_interior(first.key, first.buffer->margin);
    hole = intersection({hole.x0 + first.left, hole.y0 + first.top, hole.x1 + first.left,
                         hole.y1 + first.top}, area);
  }
  // Kept from one shape to the next: one buffer serves every band of every frame.
  static std::vector<uint32_t> pixels;
  // What is known needs no request; what is read back is read in few.
  const std::vector<PixelRect> chunks = known ? around(area, hole) : read_back_areas(area, hole);
  for (const PixelRect& chunk : chunks) {
    const int width = chunk.width();
    const int band_rows = int(std::clamp<long>(pixels_per_band / width, 1, chunk.height()));
    for (int y0 = chunk.y0; y0 < chunk.y1; y0 += band_rows) {
      const PixelRect band{chunk.x0, y0, chunk.x1, std::min(chunk.y1, y0 + band_rows)};
      if (known) {
        known_pixels(*known, band, pixels);
      } else {
        pixels.assign(std::size_t(width) * band.height(), 0);
        if (!read_back(display, d, lone ? first.buffer : nullptr, first.left, first.top, band,
                       pixels.data(), band.x0, band.y0, width)) {
          return Composed::no_read_back;
        }
      }
      const std::vector<PixelRect> parts = around(band, intersection(band, hole));
      for (const Placed& shape : shapes) {
        for (const PixelRect& part : parts) {
          const PixelRect inked = intersection(part, shape.ink);
          if (!inked.empty()) composite_part(*shape.buffer, shape.left, shape.top, band, inked, pixels);
        }
      }
      if (!put_pixels(display, d, gc, pixels, band.x0, band.y0, width, band.height(), parts)) {
        return Composed::no_image;
      }
    }
  }
  if (!hole.empty()) fill_interior(display, d, gc, *first.buffer, first.left, first.top, hole);
  return Composed::done;
}

// The answer to a drawable that cannot be read back: the opaque variant over the look's
// backdrop, the whole buffer unclipped, a band at a time.
bool put_opaque_variant(Display* display, Drawable d, GC gc, const SmoothRectKey& key, int left,
                        int top) {
  const SmoothRectBuffer flat = render_smooth_rect(key, false);
  const int band_rows = int(std::clamp<long>(pixels_per_band / flat.width, 1, flat.height));
  std::vector<uint32_t> band;
  for (int j0 = 0; j0 < flat.height; j0 += band_rows) {
    const int rows = std::min(band_rows, flat.height - j0);
    band.resize(std::size_t(flat.width) * rows);
    for (int j = 0; j < rows; ++j) flat.copy_row(j0 + j, 0, flat.width, band.data() + std::size_t(j) * flat.width);
    if (!put_pixels(display, d, gc, band, left, top + j0, flat.width, rows)) return false;
  }
  return true;
}

}  // namespace

bool draw_smooth_rects(Display* display, Drawable d, GC gc, const std::vector<SmoothShape>& shapes) {
  if (shapes.empty()) return true;
  for (const SmoothShape& shape : shapes) {
    if (shape.x1 - shape.x0 <= 2 || shape.y1 - shape.y0 <= 2) return false;
  }
  if (!visual_supports_blending(display)) return false;

  const RoundedLook& look = rounded_look();
  std::vector<SmoothRectKey> keys;
  for (const SmoothShape& shape : shapes) {
    const int w = shape.x1 - shape.x0;
    const int h = shape.y1 - shape.y0;
    keys.push_back({w, h, std::min(shape.radius, std::min(w, h) / 2), look.border_width,
                    look.shadow_offset, look.shadow_blur, shape.opacity * look.shadow_opacity,
                    shape.top, shape.bottom, shape.border,
                    shape.backdrop ? *shape.backdrop : look.backdrop});
  }
  // Rendered before any is looked up: an insertion that empties the cache would take an
  // earlier one's buffer with it, and a second round then finds or inserts each for good.
  for (const SmoothRectKey& key : keys) cached_render(key);
  std::vector<Placed> placed;
  PixelRect inks;
  for (std::size_t i = 0; i < shapes.size(); ++i) {
    const SmoothRectBuffer& buffer = cached_render(keys[i]);
    const int left = shapes[i].x0 - buffer.margin;
    const int top = shapes[i].y0 - buffer.margin;
    // Outside its ink the buffer is transparent: nothing there changes.
    const PixelRect ink{buffer.ink.x0 + left, buffer.ink.y0 + top, buffer.ink.x1 + left,
                        buffer.ink.y1 + top};
    placed.push_back({keys[i], &buffer, left, top, ink});
    inks = bounding(inks, ink);
  }

  FrameCanvas* canvas = active_canvas();
  if (canvas && canvas->target != d) canvas = nullptr;
  int dw, dh;
  if (!drawable_size(display, d, canvas, dw, dh)) return false;
  const PixelRect area = intersection(inks, {0, 0, dw, dh});
  if (area.empty()) return true;
  const bool known = canvas && knows_under(*canvas, inks, XNextRequest(display));
  const Composed result = compose(display, d, gc, placed, area, known ? canvas : nullptr);
  if (canvas) {
    const bool kept = known && result == Composed::done;
    for (const Placed& shape : placed) {
      canvas->shapes.push_back({shape.key, shape.left, shape.top, shape.ink, kept});
    }
    // All the painter has drawn is known: a shape it draws next over these needs no read-back.
    if (kept) canvas->start_serial = XNextRequest(display);
  }
  if (result != Composed::no_read_back) return result == Composed::done;
  for (const Placed& shape : placed) {
    if (!put_opaque_variant(display, d, gc, shape.key, shape.left, shape.top)) return false;
  }
  return true;
}

bool draw_smooth_rect(Display* display, Drawable d, GC gc, int x0, int y0, int x1, int y1,
                      int radius, Rgb top, Rgb bottom, Rgb border, double opacity,
                      const Rgb* backdrop) {
  return draw_smooth_rects(display, d, gc,
                           {{x0, y0, x1, y1, radius, top, bottom, border, opacity, backdrop}});
}
