#pragma once
#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

// Decodes a PNG with libpng, an independent decoder that also checks every chunk CRC and
// the zlib stream's Adler-32. rgb receives width × height × 3 bytes.
inline bool decode_with_libpng(const std::vector<std::uint8_t>& png, int& width, int& height,
                               std::vector<std::uint8_t>& rgb, std::string& message) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
    message = image.message;
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  rgb.assign(PNG_IMAGE_SIZE(image), 0);
  if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) {
    message = image.message;
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  return true;
}
