#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/png_reference.h"
#include "toolkit/capture/png_writer.h"

// The encoder's fast formulations against the plain ones they replace: the sliced table CRC
// against the bit-by-bit CRC, the Adler-32 that sums each run in four independent quarters
// against one byte at a time, and the stream built straight from the pixels against the raw
// data wrapped piece by piece.
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes random_bytes(std::size_t size, std::uint32_t seed) {
  std::mt19937 generator(seed);
  Bytes bytes(size);
  for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(generator());
  return bytes;
}

struct Checksum {
  const char* name;
  std::uint32_t (*fast)(std::span<const std::uint8_t>, std::uint32_t);
  std::uint32_t (*plain)(std::span<const std::uint8_t>);
  std::uint32_t seed;  // of the random bytes it is checked on
};

void PrintTo(const Checksum& c, std::ostream* out) { *out << c.name; }

class ChecksumFastPath : public testing::TestWithParam<Checksum> {
 protected:
  std::uint32_t fast(std::span<const std::uint8_t> bytes) const { return GetParam().fast(bytes, initial()); }
  std::uint32_t fast(std::span<const std::uint8_t> bytes, std::uint32_t so_far) const {
    return GetParam().fast(bytes, so_far);
  }
  std::uint32_t plain(std::span<const std::uint8_t> bytes) const { return GetParam().plain(bytes); }
  // The running value for no bytes at all.
  std::uint32_t initial() const { return GetParam().plain({}); }
};

// Around the 8-byte steps, the four quarters of a run, and the 5552-byte reduction runs.
const std::vector<std::size_t> checksum_sizes = {0,  1,    7,    8,    9,     15,    16,    17,
                                                 63, 5551, 5552, 5553, 11104, 11120, 65537, 300001};

TEST_P(ChecksumFastPath, EqualsThePlainFormulation) {
  for (std::size_t size : checksum_sizes) {
    SCOPED_TRACE("size " + std::to_string(size));
    Bytes bytes = random_bytes(size, std::uint32_t(size) + GetParam().seed);
    EXPECT_EQ(fast(bytes), plain(bytes));
    // All 0xFF makes the sums as large as they get before each reduction.
    Bytes ones(size, 0xFF);
    EXPECT_EQ(fast(ones), plain(ones));
  }
}

TEST_P(ChecksumFastPath, ContinuingFromAPartEqualsTheWhole) {
  Bytes bytes = random_bytes(70000, 99);
  for (std::size_t cut : {std::size_t{0}, std::size_t{1}, std::size_t{13}, std::size_t{5552},
                          std::size_t{65535}, bytes.size()}) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    std::span<const std::uint8_t> head(bytes.data(), cut);
    std::span<const std::uint8_t> tail(bytes.data() + cut, bytes.size() - cut);
    EXPECT_EQ(fast(tail, fast(head)), plain(bytes));
  }
}

INSTANTIATE_TEST_SUITE_P(Png, ChecksumFastPath,
                         testing::Values(Checksum{"crc32", png_crc32, png_crc32_bitwise, 1},
                                         Checksum{"adler32", adler32, adler32_bytewise, 7}),
                         [](const testing::TestParamInfo<Checksum>& info) { return std::string(info.param.name); });

struct Size {
  int width, height;
};

TEST(PngEncoderFastPath, StreamFromThePixelsEqualsTheWrappedRawData) {
  // Rows of 85 raw bytes divide a block exactly, so 28 x 772 starts its second block on a
  // filter byte; the others cut blocks inside rows, or have a single row longer than a block.
  const std::vector<Size> sizes = {{1, 1}, {28, 771}, {28, 772}, {428, 52}, {333, 257}, {30000, 2}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    Bytes pixels = random_bytes(std::size_t(size.width) * size.height * 3, 5);
    Bytes png = encode_png(size.width, size.height, pixels);

    Bytes expected(png.begin(), png.begin() + 33);  // signature and IHDR
    write_chunk(expected, "IDAT", zlib_stored_stream(raw_image_data(size.width, size.height, pixels)));
    write_chunk(expected, "IEND", {});
    ASSERT_EQ(png.size(), expected.size());
    EXPECT_TRUE(png == expected) << "the encoded file differs from the wrapped raw data";

    std::span<const std::uint8_t> idat(png.data() + 37, png.size() - 37 - 4 - 12);
    std::uint32_t stored = std::uint32_t(png[png.size() - 16]) << 24 | std::uint32_t(png[png.size() - 15]) << 16 |
                           std::uint32_t(png[png.size() - 14]) << 8 | png[png.size() - 13];
    EXPECT_EQ(stored, png_crc32_bitwise(idat)) << "IDAT CRC";
  }
}

}  // namespace
