/*
 * Tests the PNG encoder from its checksums up to whole files on disk. Small images are compared
 * with bytes written out by hand, larger ones are taken apart block by block or decoded by libpng,
 * which shares no code with the encoder. The output of encode_png, once checked that way, then
 * serves as the reference for the streaming and file-writing tests. Image sizes are chosen so that
 * the raw data, one filter byte plus three bytes per pixel in each row, ends at or just past the
 * 65535-byte limit of a stored block.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/png_reference.h"
#include "tests/support/scratch_dir.h"
#include "tests/unit/capture/png_decode.h"
#include "toolkit/capture/png_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Reads four bytes, highest first, as PNG stores its integers. There is no bounds check: at + 3
// must be a valid index.
std::uint32_t u32_be(const Bytes& bytes, std::size_t at) {
  return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
         (std::uint32_t{bytes[at + 2]} << 8) | bytes[at + 3];
}

// The range must lie inside bytes, so callers assert the total size before they slice.
Bytes slice(const Bytes& bytes, std::size_t at, std::size_t size) {
  return Bytes(bytes.begin() + at, bytes.begin() + at + size);
}

TEST(PngChecksums, MatchTheirPublishedCheckValues) {
  EXPECT_EQ(png_crc32(bytes_of("123456789")), 0xCBF43926u);
  EXPECT_EQ(png_crc32(bytes_of("IEND")), 0xAE426082u);
  EXPECT_EQ(adler32(bytes_of("Wikipedia")), 0x11E60398u);
  // Adler-32 starts with its low sum at 1 and its high sum at 0, so no input at all gives 1.
  EXPECT_EQ(adler32({}), 1u);
  // Long enough that the sums must be reduced on the way: 100000 bytes of 0xFF.
  EXPECT_EQ(adler32(Bytes(100000, 0xFF)), 0x149A302Cu);
}

TEST(PngEncoder, OneRedPixelGivesTheKnownBytes) {
  Bytes red = {0xFF, 0x00, 0x00};
  Bytes raw = raw_image_data(1, 1, red);
  EXPECT_EQ(raw, (Bytes{0x00, 0xFF, 0x00, 0x00}));
  // In order: the two-byte zlib header, 01 for a final stored block, length 4 as 04 00, its
  // complement FB FF, the four raw bytes, then the Adler-32. For 00 FF 00 00 the low sum ends at 1
  // + 255 = 0x0100 and the high sum at 1 + 257 + 513 - 2 = 0x0301 after adding 1, 256, 256 and
  // 256, which gives 03 01 01 00.
  EXPECT_EQ(zlib_stored_stream(raw), (Bytes{0x78, 0x01, 0x01, 0x04, 0x00, 0xFB, 0xFF, 0x00, 0xFF,
                                            0x00, 0x00, 0x03, 0x01, 0x01, 0x00}));

  Bytes png = encode_png(1, 1, red);
  ASSERT_EQ(png.size(), png_encoded_size(1, 1));
  EXPECT_EQ(slice(png, 0, 8), (Bytes{0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A}));
  Bytes ihdr = {0x00, 0x00, 0x00, 0x0D, 'I', 'H', 'D', 'R', 0x00, 0x00, 0x00, 0x01,
                0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xDE};
  EXPECT_EQ(slice(png, 8, 25), ihdr);
  // Offsets from here on: 8 signature bytes and 25 of IHDR put the IDAT length at 33, its type at
  // 37, its 15 data bytes at 41, its CRC at 56 and IEND at 60.
  EXPECT_EQ(u32_be(png, 33), 15u);
  EXPECT_EQ(slice(png, 37, 4), bytes_of("IDAT"));
  EXPECT_EQ(slice(png, 41, 15), zlib_stored_stream(raw));
  // A chunk's CRC covers its type and data but not its length, so the slice starts at 37 and not
  // at 33.
  EXPECT_EQ(u32_be(png, 56), png_crc32(slice(png, 37, 4 + 15)));
  EXPECT_EQ(slice(png, 60, 12),
            (Bytes{0x00, 0x00, 0x00, 0x00, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82}));
}

TEST(PngEncoder, WriteChunkLaysOutLengthTypeDataAndCrc) {
  // The byte already present shows that the chunk is appended and that its CRC leaves out whatever
  // came before.
  Bytes out = {0xAA};
  write_chunk(out, "tEXt", bytes_of("ab"));
  Bytes expected = {0xAA, 0x00, 0x00, 0x00, 0x02, 't', 'E', 'X', 't', 'a', 'b'};
  std::uint32_t crc = png_crc32(bytes_of("tEXtab"));
  for (int shift : {24, 16, 8, 0}) expected.push_back(static_cast<std::uint8_t>(crc >> shift));
  EXPECT_EQ(out, expected);
}

struct StoredSplit {
  int width, height;  // of an image whose raw data is raw_size bytes: height * (1 + 3 * width)
  std::size_t raw_size;
  // Payload size of each block in stream order. Only the block-cutting test reads it, so the
  // streaming test may leave it empty.
  std::vector<std::size_t> block_lengths;
};

TEST(PngEncoder, CutsRawDataIntoStoredBlocksOf65535Bytes) {
  const std::vector<StoredSplit> cases = {
      {28, 771, 65535, {65535}},
      {21845, 1, 65536, {65535, 1}},
      {28, 1542, 131070, {65535, 65535}},
      {43690, 1, 131071, {65535, 65535, 1}},
  };
  for (const StoredSplit& c : cases) {
    SCOPED_TRACE("raw size " + std::to_string(c.raw_size));
    Bytes pixels(std::size_t(c.width) * c.height * 3);
    // The values repeat only every 251 bytes, so neighbouring pixels differ and misplaced data
    // shows up in the comparison.
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    Bytes raw = raw_image_data(c.width, c.height, pixels);
    ASSERT_EQ(raw.size(), c.raw_size);
    Bytes png = encode_png(c.width, c.height, pixels);
    ASSERT_EQ(png.size(), png_encoded_size(c.width, c.height));
    // The IDAT data: after the signature, IHDR and IDAT's own length and type; before its CRC and IEND.
    Bytes stream = slice(png, 41, png.size() - 41 - 4 - 12);
    // The chunk's own length field must agree with the stream cut out by counting back from the
    // end of the file.
    ASSERT_EQ(u32_be(png, 33), stream.size());
    ASSERT_EQ(slice(stream, 0, 2), (Bytes{0x78, 0x01}));

    // Walks the blocks from just after the two zlib header bytes; at is the offset of the current
    // block's header.
    std::size_t at = 2;
    Bytes payload;
    for (std::size_t i = 0; i < c.block_lengths.size(); ++i) {
      bool last = i + 1 == c.block_lengths.size();
      // Deflate stores these two fields low byte first, unlike the big-endian integers of PNG and
      // the Adler-32.
      std::size_t length = stream[at + 1] | (stream[at + 2] << 8);
      std::size_t complement = stream[at + 3] | (stream[at + 4] << 8);
      // Bit 0 marks the final block; the type bits above it are zero for stored data, so the whole
      // byte is 1 or 0.
      EXPECT_EQ(stream[at], last ? 0x01 : 0x00) << "block " << i;
      EXPECT_EQ(length, c.block_lengths[i]) << "block " << i;
      EXPECT_EQ(complement, 0xFFFFu - length) << "block " << i;
      payload.insert(payload.end(), stream.begin() + at + 5, stream.begin() + at + 5 + length);
      // Each block takes 5 header bytes plus its payload. For 43690 x 1, at goes 2, 65542, 131082
      // and ends at 131088.
      at += 5 + length;
    }
    EXPECT_EQ(payload, raw);
    // Exactly the four Adler-32 bytes may remain; the assertion also keeps the read below in
    // range.
    ASSERT_EQ(at + 4, stream.size());
    EXPECT_EQ(u32_be(stream, at), adler32(raw));
  }
}

using Pattern = std::function<void(int x, int y, std::uint8_t* rgb)>;

// Each channel follows its own formula, cut to its low 8 bits, so swapped channels or axes change
// the picture. At x = 1, y = 2 the bytes are 39, 113 and 3 ^ 22 = 21.
void gradient(int x, int y, std::uint8_t* rgb) {
  rgb[0] = static_cast<std::uint8_t>(x * 37 + y);
  rgb[1] = static_cast<std::uint8_t>(y * 53 + 7);
  rgb[2] = static_cast<std::uint8_t>(x * 3 ^ y * 11);
}

// Red marks in the top-left corner and at the bottom-right pixel of a blue picture: a
// flipped, mirrored or channel-swapped image cannot look the same.
void red_marks_on_blue(int x, int y, std::uint8_t* rgb) {
  // The pixel at (5, 4) is the bottom-right one only in a 6x5 picture, the size both users of this
  // pattern have.
  bool red = (y == 0 && x < 2) || (x == 5 && y == 4);
  rgb[0] = red ? 0xFF : 0x00;
  rgb[1] = 0x00;
  rgb[2] = red ? 0x00 : 0xFF;
}

struct ImageCase {
  const char* name;
  int width;
  int height;
  Pattern pattern;
};

TEST(PngEncoder, OurFilesDecodeToTheSamePixelsWithLibpng) {
  const std::vector<ImageCase> cases = {
      {"one pixel", 1, 1, gradient},
      {"asymmetric 6x5", 6, 5, gradient},
      {"red marks on blue", 6, 5, red_marks_on_blue},
      {"one wide row", 1000, 1, gradient},
      {"tall odd", 23, 700, gradient},
      {"raw data of exactly one block", 28, 771, gradient},
      {"raw data one byte over a block", 85, 256, gradient},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes pixels(static_cast<std::size_t>(c.width) * c.height * 3);
    // Fills the pixels row by row from the top without padding, the layout the encoder takes and
    // libpng hands back.
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x) c.pattern(x, y, &pixels[(y * c.width + x) * 3]);

    Bytes png = encode_png(c.width, c.height, pixels);
    EXPECT_EQ(png.size(), png_encoded_size(c.width, c.height));
    int width = 0, height = 0;
    Bytes decoded;
    std::string message;
    // Stops here on failure, because the size and pixels are set only by a complete decode.
    ASSERT_TRUE(decode_with_libpng(png, width, height, decoded, message)) << message;
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
    EXPECT_TRUE(decoded == pixels) << "decoded pixels differ";
  }
}

// A streamed file is the encoded one, whatever size it has, without ever holding more
// than a small piece of it; a row that cannot be had or a sink that refuses stops it.
TEST(PngStream, GivesTheEncodedBytesInSmallPieces) {
  const std::vector<StoredSplit> cases = {
      {1, 1, 4, {4}}, {28, 771, 65535, {65535}}, {43690, 1, 131071, {65535, 65535, 1}},
      {960, 680, 1958960, {}}};
  for (const StoredSplit& c : cases) {
    SCOPED_TRACE("raw size " + std::to_string(c.raw_size));
    Bytes pixels(std::size_t(c.width) * c.height * 3);
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7 % 251);
    // Hands out pointers into pixels instead of copies, so pixels must outlive the streaming call.
    const PngRows rows = [&](int y) { return pixels.data() + std::size_t(y) * c.width * 3; };
    Bytes streamed;
    std::size_t largest = 0;
    ASSERT_TRUE(stream_png(c.width, c.height, rows, [&](std::span<const std::uint8_t> piece) {
      largest = std::max(largest, piece.size());
      streamed.insert(streamed.end(), piece.begin(), piece.end());
      return true;
    }));
    EXPECT_TRUE(streamed == encode_png(c.width, c.height, pixels)) << "the streamed bytes differ";
    EXPECT_LE(largest, 16u * 1024 + 64);
  }

  Bytes pixels(28 * 771 * 3, 0x40);
  const PngRows all_rows = [&](int y) { return pixels.data() + std::size_t(y) * 28 * 3; };
  // Rows 0 to 399 exist and row 400 is null, so the failure comes after streaming could have
  // begun.
  const PngRows half_the_rows = [&](int y) { return y < 400 ? all_rows(y) : nullptr; };
  const auto keep = [](std::span<const std::uint8_t>) { return true; };
  EXPECT_FALSE(stream_png(28, 771, half_the_rows, keep)) << "a row was missing";
  int pieces = 0;
  // Refuses the first piece but would accept later ones, so an encoder that carried on would raise
  // pieces above 1.
  EXPECT_FALSE(stream_png(28, 771, all_rows, [&](std::span<const std::uint8_t>) { return ++pieces > 1; }));
  EXPECT_EQ(pieces, 1) << "nothing more is made once the sink refuses";
}

TEST(PngFile, CreatesMissingDirectoriesAndReplacesAnOldFile) {
  ScratchDir dir;
  // Neither shots nor today exists yet, so the first write has to create both.
  std::string path = dir.file("shots/today/w.png");
  Bytes pixels(6 * 5 * 3);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) red_marks_on_blue(x, y, &pixels[(y * 6 + x) * 3]);

  std::string error;
  ASSERT_TRUE(write_png(path, 6, 5, pixels, error)) << error;
  // Longer than the 163-byte PNG that replaces it, so any leftover tail of the old file would show
  // up in the comparison.
  write_whole_file(path, std::string(5000, 'x'));
  ASSERT_TRUE(write_png(path, 6, 5, pixels, error)) << error;
  Bytes written = bytes_of(read_whole_file(path));
  EXPECT_TRUE(written == encode_png(6, 5, pixels)) << "the file holds other bytes";
}

TEST(PngFile, FailsWithTheReasonWhenTheFileCannotBeWrittenCompletely) {
  ScratchDir dir;
  write_whole_file(dir.file("plain-file"), "not a directory");
  // The relative target is looked up from the link's own directory, where missing does not exist.
  ASSERT_EQ(symlink("missing/shot.png", dir.file("dangling.png").c_str()), 0);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/dev/full", "No space left on device"},                 // opens fine, every write fails
      {dir.file("plain-file/shot.png"), "Not a directory"},     // its directory cannot be made
      {dir.path(), "Is a directory"},                           // a directory, not a file
      {dir.file("dangling.png"), "No such file or directory"},  // its target's directory is missing
  };
  Bytes pixels(3 * 2 * 3, 0x40);
  for (const auto& [path, reason] : cases) {
    SCOPED_TRACE(path);
    std::string error;
    EXPECT_FALSE(write_png(path, 3, 2, pixels, error));
    // The message names the path as given and ends with the system's text for the error.
    EXPECT_EQ(error, "cannot write screenshot " + path + ": " + reason);
  }
}

}  // namespace
