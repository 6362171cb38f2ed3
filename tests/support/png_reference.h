#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// The plain formulations the PNG encoder's fast paths are held to, written the slow and
// obvious way, for the tests and the benchmarks (never for the program).

// CRC-32 one bit at a time, without a table.
std::uint32_t png_crc32_bitwise(std::span<const std::uint8_t> bytes);
// Adler-32 one byte at a time, reduced after every byte.
std::uint32_t adler32_bytewise(std::span<const std::uint8_t> bytes);

// The raw image data of width × height RGB pixels: each row is filter type 0, then the
// row's pixel bytes.
std::vector<std::uint8_t> raw_image_data(int width, int height, std::span<const std::uint8_t> pixels);
// The zlib stream of stored deflate blocks (at most 65535 bytes each) holding `raw`.
std::vector<std::uint8_t> zlib_stored_stream(std::span<const std::uint8_t> raw);
