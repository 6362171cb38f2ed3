#include "toolkit/render/smooth_draw.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <vector>

#include "toolkit/render/composite_cache.h"
#include "toolkit/render/frame_canvas.h"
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

// Composites are done a band of rows at a time, so that a large panel never needs a
// buffer (or a read-back image) of its whole size at once.
constexpr long pixels_per_band = 32 * 1024;

bool drawable_size(Display* display, Drawable d, int& width, int& height) {
  if (const FrameCanvas* canvas = active_canvas(); canvas && canvas->target == d) {
    width = canvas->width;
    height = canvas->height;
    return true;
  }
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

// Where a shape's composite goes: into the drawable itself, or into a pixmap that holds
// `origin` of the drawable at its (0, 0).
struct Destination {
  Drawable drawable;
  GC gc;
  int origin_x = 0, origin_y = 0;
};

enum class Composed { done, no_read_back, no_image };

// Composites the shape (buffer at left, top of `d`) over the pixels of `area` of `d`: over
// `background` when that is all that can lie there, otherwise over what is read back.
Composed compose(Display* display, Drawable d, const SmoothRectBuffer& shape, const SmoothRectKey& key,
                 int left, int top, const PixelRect& area, std::optional<uint32_t> background,
                 const Destination& to) {
  const int width = area.width();
  const int band_rows = int(std::clamp<long>(pixels_per_band / width, 1, area.height()));
  PixelRect opaque = opaque_interior(key, shape.margin);
  opaque = {opaque.x0 + left, opaque.y0 + top, opaque.x1 + left, opaque.y1 + top};
  std::vector<uint32_t> pixels;
  for (int y0 = area.y0; y0 < area.y1; y0 += band_rows) {
    const PixelRect band{area.x0, y0, area.x1, std::min(area.y1, y0 + band_rows)};
    pixels.assign(std::size_t(width) * band.height(), background.value_or(0));
    if (!background) {
      for (const PixelRect& part : read_back_areas(band, opaque)) {
        if (!read_back(display, d, shape, left, top, part, pixels.data(), band.x0, band.y0, width)) {
          return Composed::no_read_back;
        }
      }
    }
    composite_region(shape, band.x0 - left, band.y0 - top, pixels, width, band.height());
    if (!put_pixels(display, to.drawable, to.gc, pixels, band.x0 - to.origin_x,
                    band.y0 - to.origin_y, width, band.height())) {
      return Composed::no_image;
    }
  }
  return Composed::done;
}

// The design's answer to a drawable that cannot be read back: the opaque variant over the
// look's backdrop, the whole buffer unclipped.
bool put_opaque_variant(Display* display, Drawable d, GC gc, const SmoothRectKey& key, int left,
                        int top) {
  SmoothRectBuffer flat = render_smooth_rect(key, false);
  return put_pixels(display, d, gc, flat.pixels, left, top, flat.width, flat.height);
}

GC pixmap_gc(Display* display, Drawable like) {
  static Display* owner = nullptr;
  static GC gc = nullptr;
  if (owner != display) {
    gc = XCreateGC(display, like, 0, nullptr);
    XSetGraphicsExposures(display, gc, False);
    owner = display;
  }
  return gc;
}

// A shape inside the frame being painted: only the pixels of the frame's clip count. The
// same shape over the same underlay as in an earlier frame is copied from the server;
// otherwise it is composited, over the bare background when nothing else can lie under
// it, and kept for the next frame when all of it lies in the clip.
bool draw_in_frame(Display* display, Drawable d, GC gc, FrameCanvas& canvas,
                   const SmoothRectKey& key, const SmoothRectBuffer& shape, int x0, int y0) {
  const CompositeSlot slot{canvas.current, canvas.shapes_drawn++};
  const int left = x0 - shape.margin;
  const int top = y0 - shape.margin;
  PixelRect ink = smooth_rect_ink(key.w, key.h, key.dy, key.s, key.o);
  ink = intersection({ink.x0 + x0, ink.y0 + y0, ink.x1 + x0, ink.y1 + y0},
                     {0, 0, canvas.width, canvas.height});
  const PixelRect needed = intersection(ink, canvas.clip);
  if (needed.empty()) return true;

  const bool drawn = widget_has_drawn(display, canvas);
  Underlay underlay = underlay_of(canvas, ink, drawn);
  CompositeCache& cache = composite_cache();
  auto copy_from = [&](Pixmap pixmap, const PixelRect& held) {
    XCopyArea(display, pixmap, d, gc, needed.x0 - held.x0, needed.y0 - held.y0,
              unsigned(needed.width()), unsigned(needed.height()), needed.x0, needed.y0);
  };
  if (const CachedComposite* hit = cache.find(display, slot, key, left, top, underlay)) {
    copy_from(hit->pixmap, hit->area);
    return true;
  }

  // A composite is kept only when all of it is known: in a frame of parts, the target
  // holds stale pixels between them, which must not be read back into it.
  const bool keep = contains(canvas.clip, ink) &&
                    (canvas.parts.empty() || bare_under(canvas, ink, drawn) ||
                     std::any_of(canvas.parts.begin(), canvas.parts.end(),
                                 [&](const PixelRect& part) { return contains(part, ink); }));
  const PixelRect area = keep ? ink : needed;
  std::optional<uint32_t> background;
  if (bare_under(canvas, area, drawn)) background = canvas.background;
  Composed result;
  if (keep) {
    const Pixmap pixmap = XCreatePixmap(display, d, unsigned(area.width()), unsigned(area.height()),
                                        unsigned(DefaultDepth(display, DefaultScreen(display))));
    result = compose(display, d, shape, key, left, top, area, background,
                     {pixmap, pixmap_gc(display, pixmap), area.x0, area.y0});
    if (result == Composed::done) {
      copy_from(pixmap, area);
      cache.store(slot, {display, key, left, top, std::move(underlay), area, pixmap});
      return true;
    }
    XFreePixmap(display, pixmap);
  } else {
    result = compose(display, d, shape, key, left, top, area, background, {d, gc, 0, 0});
  }
  if (result == Composed::no_read_back) return put_opaque_variant(display, d, gc, key, left, top);
  return result == Composed::done;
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
  if (FrameCanvas* canvas = active_canvas(); canvas && canvas->target == d) {
    return draw_in_frame(display, d, gc, *canvas, key, shape, x0, y0);
  }

  const int m = shape.margin;
  int dw, dh;
  if (!drawable_size(display, d, dw, dh)) return false;
  const int left = x0 - m;
  const int top_y = y0 - m;
  const PixelRect area = intersection({left, top_y, left + shape.width, top_y + shape.height},
                                      {0, 0, dw, dh});
  if (area.empty()) return true;
  switch (compose(display, d, shape, key, left, top_y, area, std::nullopt, {d, gc, 0, 0})) {
    case Composed::done:
      return true;
    case Composed::no_read_back:
      return put_opaque_variant(display, d, gc, key, left, top_y);
    case Composed::no_image:
      return false;
  }
  return false;
}
