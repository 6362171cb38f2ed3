/*
 * Computes checksums and an uncompressed image stream the slow way, as values to compare against.
 * Bytes from raw_image_data can go to zlib_stored_stream, which wraps them in stored blocks and
 * ends with their adler32_bytewise sum. No state is kept between calls.
 */
#include "tests/support/png_reference.h"

#include <algorithm>

std::uint32_t png_crc32_bitwise(std::span<const std::uint8_t> bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::uint8_t byte : bytes) {
    crc ^= byte;
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

std::uint32_t adler32_bytewise(std::span<const std::uint8_t> bytes) {
  std::uint32_t s1 = 1, s2 = 0;
  for (std::uint8_t byte : bytes) {
    s1 = (s1 + byte) % 65521;
    s2 = (s2 + s1) % 65521;
  }
  return (s2 << 16) | s1;
}

std::vector<std::uint8_t> raw_image_data(int width, int height, std::span<const std::uint8_t> pixels) {
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    auto row = pixels.begin() + static_cast<std::ptrdiff_t>(row_bytes * static_cast<std::size_t>(y));
    raw.insert(raw.end(), row, row + static_cast<std::ptrdiff_t>(row_bytes));
  }
  return raw;
}

std::vector<std::uint8_t> zlib_stored_stream(std::span<const std::uint8_t> raw) {
  constexpr std::size_t block_max = 65535;
  std::vector<std::uint8_t> stream = {0x78, 0x01};
  std::size_t at = 0;
  // Testing at the end gives empty input its one final block of length 0; 65536 bytes give blocks
  // of 65535 and 1.
  do {
    const std::size_t length = std::min(block_max, raw.size() - at);
    const bool last = at + length == raw.size();
    stream.push_back(last ? 0x01 : 0x00);
    // The length and its complement, low byte first: 3 becomes 03 00 FC FF.
    for (std::size_t value : {length, 0xFFFF - length}) {
      stream.push_back(static_cast<std::uint8_t>(value));
      stream.push_back(static_cast<std::uint8_t>(value >> 8));
    }
    stream.insert(stream.end(), raw.begin() + static_cast<std::ptrdiff_t>(at),
                  raw.begin() + static_cast<std::ptrdiff_t>(at + length));
    at += length;
  } while (at < raw.size());
  const std::uint32_t adler = adler32_bytewise(raw);
  for (int shift : {24, 16, 8, 0}) stream.push_back(static_cast<std::uint8_t>(adler >> shift));
  return stream;
}
