/*
 * Turns 32-bit pixels into packed red, green, blue bytes and tests such bytes for black, keeping
 * no state between calls.
 */
#include "toolkit/capture/image_pixels.h"

#include <algorithm>

std::vector<std::uint8_t> rgb_from_lsb32(const PixelRows& rows) {
  std::vector<std::uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(rows.width) * rows.height * 3);
  for (int y = 0; y < rows.height; ++y) {
    const std::uint8_t* pixel = rows.data + static_cast<std::ptrdiff_t>(y) * rows.bytes_per_line;
    for (int x = 0; x < rows.width; ++x, pixel += 4) {
      // Stored least significant byte first, 0x00RRGGBB lies as BB GG RR 00, so red is at index 2.
      rgb.push_back(pixel[2]);
      rgb.push_back(pixel[1]);
      rgb.push_back(pixel[0]);
    }
  }
  return rgb;
}

void put_rgb(std::vector<std::uint8_t>& rgb, unsigned long pixel) {
  rgb.push_back(static_cast<std::uint8_t>(pixel >> 16));
  rgb.push_back(static_cast<std::uint8_t>(pixel >> 8));
  rgb.push_back(static_cast<std::uint8_t>(pixel));
}

bool is_solid_black(std::span<const std::uint8_t> rgb) {
  // An empty span counts as black too.
  return std::all_of(rgb.begin(), rgb.end(), [](std::uint8_t byte) { return byte == 0; });
}
