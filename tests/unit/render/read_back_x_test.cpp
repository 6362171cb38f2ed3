#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <vector>

#include "tests/unit/render/render_x.h"
#include "toolkit/render/read_back.h"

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
