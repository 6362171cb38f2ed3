/*
 * Converts a read-back XImage into 0x00RRGGBB words, skipping pixels that the shape will hide
 * completely. The vector overload sizes its buffer and passes it on with a stride equal to the
 * width.
 */
#include "toolkit/render/read_back.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

// Assembling bytes gives the same value on any host and needs no alignment: 33 22 11 00 in hex
// becomes 0x00112233.
uint32_t load_le32(const char* p) {
  const auto* b = reinterpret_cast<const unsigned char*>(p);
  return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

}  // namespace

void read_window_pixels(XImage* image, const SmoothRectBuffer& shape, int shape_x, int shape_y,
                        int width, int height, std::vector<uint32_t>& pixels) {
  pixels.resize(std::size_t(width) * height);
  read_window_pixels(image, &shape, shape_x, shape_y, width, height, pixels.data(),
                     std::size_t(width));
}

void read_window_pixels(XImage* image, const SmoothRectBuffer* shape, int shape_x, int shape_y,
                        int width, int height, uint32_t* out, std::size_t out_stride) {
  const bool direct = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
  std::vector<uint32_t> shape_row(shape ? std::size_t(width) : 0);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = nullptr;
    if (shape) {
      // Image row y lies under shape row shape_y + y, so with shape_y = 3 the first image row is
      // matched with shape row 3.
      shape->copy_row(shape_y + y, shape_x, width, shape_row.data());
      src = shape_row.data();
    }
    const char* row = image->data + std::size_t(y) * image->bytes_per_line;
    uint32_t* dst = out + std::size_t(y) * out_stride;
    for (int x = 0; x < width; ++x) {
      // The top byte is the shape's alpha. Only 255 hides the window pixel entirely; any lower
      // value still needs it for blending.
      if (src && src[x] >> 24 == 255) {
        dst[x] = 0;
        continue;
      }
      dst[x] = (direct ? load_le32(row + 4 * x) : uint32_t(XGetPixel(image, x, y))) & 0xffffff;
    }
  }
}

