#include "toolkit/capture/png_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "toolkit/capture/parent_directories.h"
#include "toolkit/capture/write_all.h"

namespace {

constexpr std::uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t chunk_overhead = 12;  // length, type, CRC
constexpr std::size_t ihdr_size = 13;
constexpr std::size_t stored_block_max = 65535;
constexpr std::uint32_t adler_modulus = 65521;
// The most bytes Adler-32 sums can take before they must be reduced to stay in 32 bits.
constexpr std::size_t adler_run = 5552;

void put_u32_be(std::vector<std::uint8_t>& out, std::uint32_t value) {
  out.push_back(static_cast<std::uint8_t>(value >> 24));
  out.push_back(static_cast<std::uint8_t>(value >> 16));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
  out.push_back(static_cast<std::uint8_t>(value));
}

void put_u16_le(std::vector<std::uint8_t>& out, std::uint16_t value) {
  out.push_back(static_cast<std::uint8_t>(value));
  out.push_back(static_cast<std::uint8_t>(value >> 8));
}

std::size_t raw_size_of(int width, int height) {
  return static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * 3);
}

std::size_t stored_block_count(std::size_t raw_size) {
  if (raw_size == 0) return 1;
  return (raw_size + stored_block_max - 1) / stored_block_max;
}

void append_zlib_stored(std::vector<std::uint8_t>& out, std::span<const std::uint8_t> raw) {
  out.push_back(0x78);
  out.push_back(0x01);
  std::size_t blocks = stored_block_count(raw.size());
  for (std::size_t i = 0; i < blocks; ++i) {
    std::size_t begin = i * stored_block_max;
    std::size_t length = std::min(stored_block_max, raw.size() - begin);
    out.push_back(i + 1 == blocks ? 0x01 : 0x00);
    put_u16_le(out, static_cast<std::uint16_t>(length));
    put_u16_le(out, static_cast<std::uint16_t>(~length));
    out.insert(out.end(), raw.begin() + begin, raw.begin() + begin + length);
  }
  put_u32_be(out, adler32(raw));
}

// Chunks are built in place: the length and type first, the data appended by the caller,
// then the CRC over everything from the type on.
std::size_t begin_chunk(std::vector<std::uint8_t>& out, const char* type, std::size_t length) {
  assert(std::strlen(type) == 4 && "a chunk type has four letters");
  put_u32_be(out, static_cast<std::uint32_t>(length));
  std::size_t type_offset = out.size();
  out.insert(out.end(), type, type + 4);
  return type_offset;
}

void end_chunk(std::vector<std::uint8_t>& out, std::size_t type_offset) {
  std::span<const std::uint8_t> covered(out.data() + type_offset, out.size() - type_offset);
  put_u32_be(out, png_crc32(covered));
}

std::vector<std::uint8_t> ihdr_data(int width, int height) {
  std::vector<std::uint8_t> data;
  put_u32_be(data, static_cast<std::uint32_t>(width));
  put_u32_be(data, static_cast<std::uint32_t>(height));
  data.push_back(8);  // bit depth
  data.push_back(2);  // colour type: truecolour RGB
  data.push_back(0);  // compression
  data.push_back(0);  // filter
  data.push_back(0);  // interlace
  return data;
}

}  // namespace

std::uint32_t png_crc32(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes) {
  std::uint32_t s1 = 1;
  std::uint32_t s2 = 0;
  std::size_t offset = 0;
  while (offset < bytes.size()) {
    std::size_t end = std::min(bytes.size(), offset + adler_run);
    for (; offset < end; ++offset) {
      s1 += bytes[offset];
      s2 += s1;
    }
    s1 %= adler_modulus;
    s2 %= adler_modulus;
  }
  return (s2 << 16) | s1;
}

std::vector<std::uint8_t> raw_image_data(int width, int height,
                                         std::span<const std::uint8_t> pixels) {
  std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  assert(pixels.size() == row_bytes * static_cast<std::size_t>(height) &&
         "the pixel buffer holds width * height * 3 bytes");
  std::vector<std::uint8_t> raw;
  raw.reserve(raw_size_of(width, height));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    auto row = pixels.begin() + static_cast<std::ptrdiff_t>(row_bytes * y);
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(row_bytes));
  }
  return raw;
}

std::size_t zlib_stored_size(std::size_t raw_size) {
  return 2 + raw_size + 5 * stored_block_count(raw_size) + 4;
}

std::vector<std::uint8_t> zlib_stored_stream(std::span<const std::uint8_t> raw) {
  std::vector<std::uint8_t> stream;
  stream.reserve(zlib_stored_size(raw.size()));
  append_zlib_stored(stream, raw);
  return stream;
}

void write_chunk(std::vector<std::uint8_t>& out, const char* type,
                 std::span<const std::uint8_t> data) {
  std::size_t type_offset = begin_chunk(out, type, data.size());
  out.insert(out.end(), data.begin(), data.end());
  end_chunk(out, type_offset);
}

std::size_t png_encoded_size(int width, int height) {
  return sizeof signature + chunk_overhead + ihdr_size + chunk_overhead +
         zlib_stored_size(raw_size_of(width, height)) + chunk_overhead;
}

std::vector<std::uint8_t> encode_png(int width, int height, std::span<const std::uint8_t> pixels) {
  std::size_t expected_size = png_encoded_size(width, height);
  std::vector<std::uint8_t> png(std::begin(signature), std::end(signature));
  png.reserve(expected_size);
  write_chunk(png, "IHDR", ihdr_data(width, height));

  std::vector<std::uint8_t> raw = raw_image_data(width, height, pixels);
  std::size_t idat = begin_chunk(png, "IDAT", zlib_stored_size(raw.size()));
  append_zlib_stored(png, raw);
  end_chunk(png, idat);

  write_chunk(png, "IEND", {});
  assert(png.size() == expected_size && "the encoded size was computed up front");
  return png;
}

bool write_png(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels,
               std::string& error) {
  make_parent_directories(path);
  std::vector<std::uint8_t> png = encode_png(width, height, pixels);
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  bool written = fd >= 0 && write_all(fd, png.data(), png.size());
  // close can be where a full disk or a network file system reports the failure.
  if (fd >= 0 && close(fd) != 0) written = false;
  if (!written) {
    error = "cannot write screenshot " + path;
    return false;
  }
  return true;
}
