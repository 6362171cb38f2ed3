#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

#include "tests/unit/render/render_x.h"
#include "toolkit/render/read_back.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/smooth_draw.h"
#include "toolkit/render/smooth_rect.h"

namespace {

// A 3 x 2 image of 32-bit pixels in the given byte order and row stride, filled through
// Xlib's own accessor.
XImage* make_image(Display* d, int byte_order, int bytes_per_line, const std::vector<uint32_t>& px) {
  const int screen = DefaultScreen(d);
  char* data = static_cast<char*>(std::calloc(std::size_t(bytes_per_line) * 2, 1));
  XImage* image = XCreateImage(d, DefaultVisual(d, screen), 24, ZPixmap, 0, data, 3, 2, 32,
                               bytes_per_line);
  image->byte_order = byte_order;
  XInitImage(image);
  for (int i = 0; i < 6; ++i) XPutPixel(image, i % 3, i / 3, px[i]);
  return image;
}

TEST(ReadWindowPixels, HonoursByteOrderAndRowStride) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  const std::vector<uint32_t> window = {0x112233, 0x445566, 0x778899,
                                        0xaabbcc, 0xddeeff, 0x010203};
  // The shape covers the middle of the first row opaquely: that pixel is not read.
  const SmoothRectBuffer shape{{0, 0xff000000, 0x10000000, 0, 0, 0x80000000}, 3, 2, 0};
  const std::vector<uint32_t> expected = {0x112233, 0, 0x778899, 0xaabbcc, 0xddeeff, 0x010203};
  struct Case {
    const char* what;
    int byte_order;
    int bytes_per_line;
  };
  for (const Case& c : {Case{"LSB first, packed", LSBFirst, 12}, Case{"LSB first, padded rows", LSBFirst, 20},
                        Case{"MSB first", MSBFirst, 12}}) {
    XImage* image = make_image(d, c.byte_order, c.bytes_per_line, window);
    std::vector<uint32_t> pixels(1, 0xdead);
    read_window_pixels(image, shape, 0, 0, 3, 2, pixels);
    EXPECT_EQ(pixels, expected) << c.what;
    XDestroyImage(image);
  }
}

}  // namespace

namespace {

// A large shape is read back in bands around its opaque middle; the result must be the
// shape blended over every pixel that lay under it, as if the whole area had been read.
TEST(SmoothShapeReadBack, BandsGiveTheSameBlendAsAWholeRead) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  RoundingOn rounding;
  const int width = 960, height = 300;
  Pixmap target = XCreatePixmap(d, DefaultRootWindow(d), width, height,
                                unsigned(DefaultDepth(d, DefaultScreen(d))));
  GC gc = XCreateGC(d, target, 0, nullptr);
  for (int x = 0; x < width; x += 7) {  // stripes, so every read-back pixel matters
    XSetForeground(d, gc, 0x203040u + unsigned(x) * 0x010203u);
    XFillRectangle(d, target, gc, x, 0, 7, height);
  }
  XImage* before = XGetImage(d, target, 0, 0, width, height, AllPlanes, ZPixmap);
  ASSERT_NE(before, nullptr);

  ASSERT_TRUE(draw_smooth_rect(d, target, gc, 20, 40, 940, 215, 18, {60, 70, 80}, {40, 50, 60},
                               {200, 200, 200}, 1.0, nullptr));
  XImage* after = XGetImage(d, target, 0, 0, width, height, AllPlanes, ZPixmap);
  ASSERT_NE(after, nullptr);

  const SmoothRectBuffer* shape = smooth_rect_cache().find(
      {920, 175, 18, rounded_look().border_width, rounded_look().shadow_offset,
       rounded_look().shadow_blur, rounded_look().shadow_opacity, {60, 70, 80}, {40, 50, 60},
       {200, 200, 200}, rounded_look().backdrop});
  ASSERT_NE(shape, nullptr);
  const int left = 20 - shape->margin, top = 40 - shape->margin;
  int mismatches = 0;
  for (int y = 0; y < shape->height; ++y) {
    for (int x = 0; x < shape->width; ++x) {
      const uint32_t under = uint32_t(XGetPixel(before, left + x, top + y)) & 0xffffff;
      const uint32_t want = composite_pixel(shape->pixel(x, y), under);
      mismatches += (uint32_t(XGetPixel(after, left + x, top + y)) & 0xffffff) != want;
    }
  }
  EXPECT_EQ(mismatches, 0);
  XDestroyImage(before);
  XDestroyImage(after);
  XFreeGC(d, gc);
  XFreePixmap(d, target);
}

// Shapes drawn as one batch over one read-back come out as the same shapes drawn one after
// another, each over what it reads back: where they overlap each other and what lay there.
TEST(DrawSmoothRects, ABatchLooksAsTheShapesOneAfterAnother) {
  Display* d = shared_test_display();
  ASSERT_NE(d, nullptr);
  RoundingOn rounding;
  const int width = 500, height = 120;
  const unsigned depth = unsigned(DefaultDepth(d, DefaultScreen(d)));
  GC gc = DefaultGC(d, DefaultScreen(d));
  auto striped = [&] {
    Pixmap target = XCreatePixmap(d, DefaultRootWindow(d), width, height, depth);
    for (int x = 0; x < width; x += 7) {
      XSetForeground(d, gc, 0x203040u + unsigned(x) * 0x010203u);
      XFillRectangle(d, target, gc, x, 0, 7, height);
    }
    return target;
  };
  // Cells side by side, the middle one narrower than twice its shadow.
  const std::vector<SmoothShape> cells = {
      {20, 30, 200, 52, 8, {90, 90, 90}, {70, 70, 70}, {200, 200, 200}, 1.0, nullptr},
      {200, 30, 230, 52, 8, {90, 90, 90}, {70, 70, 70}, {200, 200, 200}, 1.0, nullptr},
      {230, 30, 480, 52, 8, {120, 60, 60}, {90, 40, 40}, {200, 200, 200}, 0.5, nullptr},
  };
  Pixmap batch = striped();
  Pixmap one_by_one = striped();
  ASSERT_TRUE(draw_smooth_rects(d, batch, gc, cells));
  for (const SmoothShape& c : cells) {
    ASSERT_TRUE(draw_smooth_rect(d, one_by_one, gc, c.x0, c.y0, c.x1, c.y1, c.radius, c.top,
                                 c.bottom, c.border, c.opacity, nullptr));
  }
  XImage* got = XGetImage(d, batch, 0, 0, width, height, AllPlanes, ZPixmap);
  XImage* want = XGetImage(d, one_by_one, 0, 0, width, height, AllPlanes, ZPixmap);
  ASSERT_TRUE(got && want);
  int mismatches = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) mismatches += XGetPixel(got, x, y) != XGetPixel(want, x, y);
  EXPECT_EQ(mismatches, 0);
  EXPECT_FALSE(draw_smooth_rects(d, batch, gc, {cells[0], {0, 0, 2, 50, 1, {}, {}, {}, 1.0, nullptr}}))
      << "a shape too thin to draw smoothly leaves the batch to the plain way";
  XDestroyImage(got);
  XDestroyImage(want);
  XFreePixmap(d, batch);
  XFreePixmap(d, one_by_one);
}

}  // namespace
