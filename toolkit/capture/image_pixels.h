#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Pixel bytes of a grabbed window image, as the X server laid them out.
struct PixelRows {
  const std::uint8_t* data = nullptr;
  int width = 0;
  int height = 0;
  int bytes_per_line = 0;
};

/* Conversion to red, green, blue bytes */
// Pixels of 32 bits stored least significant byte first, valued 0x00RRGGBB (a 24- or
// 32-bit TrueColor visual); the visual's masks are not consulted.
std::vector<std::uint8_t> rgb_from_lsb32(const PixelRows& rows);
// The 0x00RRGGBB value of one pixel split into its three bytes.
void put_rgb(std::vector<std::uint8_t>& rgb, unsigned long pixel);

/* Tests on the result */
bool is_solid_black(std::span<const std::uint8_t> rgb);
