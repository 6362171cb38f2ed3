/*
 * Checks the conversion of captured pixels to packed red, green, blue bytes, and the test for an
 * entirely black picture. The inputs are small hand-made arrays, so each expected byte can be read
 * off directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "toolkit/capture/image_pixels.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(ImagePixels, ReadsLsbFirst32BitPixelsRowByRowSkippingPadding) {
  // Two rows of two pixels, each row padded to 12 bytes; pixel bytes are B, G, R, unused.
  const Bytes data = {
      0x03, 0x02, 0x01, 0xEE, 0x06, 0x05, 0x04, 0xEE, 0xAA, 0xAA, 0xAA, 0xAA,
      0x09, 0x08, 0x07, 0xEE, 0x0C, 0x0B, 0x0A, 0xEE, 0xAA, 0xAA, 0xAA, 0xAA,
  };
  PixelRows rows;
  rows.data = data.data();
  rows.width = 2;
  rows.height = 2;
  rows.bytes_per_line = 12;
  EXPECT_EQ(rgb_from_lsb32(rows),
            (Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B, 0x0C}));
}

TEST(ImagePixels, SplitsAPixelValueIntoRedGreenBlue) {
  Bytes rgb;
  // The top byte, 0xFF, belongs to no channel and must not reach the output.
  put_rgb(rgb, 0xFF123456ul);
  EXPECT_EQ(rgb, (Bytes{0x12, 0x34, 0x56}));
}

TEST(ImagePixels, SolidBlackMeansEveryByteIsZero) {
  EXPECT_TRUE(is_solid_black(Bytes(30, 0)));
  // Lights one byte of the last pixel (27, 28 or 29 of 30), so a scan that stops early fails.
  for (std::size_t lit = 0; lit < 3; ++lit) {
    Bytes rgb(30, 0);
    rgb[27 + lit] = 1;
    EXPECT_FALSE(is_solid_black(rgb)) << "channel " << lit << " of the last pixel";
  }
}

}  // namespace
