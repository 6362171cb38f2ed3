#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

// An 8-bit RGB PNG whose image data is one zlib stream of stored (uncompressed) deflate
// blocks, so no compression library is needed. Pixels are width × height × 3 bytes, rows
// from the top, each pixel red, green, blue.

/* Checksums */
// Both continue a running value the way zlib's do: pass the result for the bytes so far
// (nothing so far: the default) and get the value for all of them.
std::uint32_t png_crc32(std::span<const std::uint8_t> bytes, std::uint32_t so_far = 0);
std::uint32_t adler32(std::span<const std::uint8_t> bytes, std::uint32_t so_far = 1);

/* Pieces of the file */
// Length, type, data, then the CRC over type and data.
void write_chunk(std::vector<std::uint8_t>& out, const char* type,
                 std::span<const std::uint8_t> data);

/* Whole files */
std::size_t png_encoded_size(int width, int height);
std::vector<std::uint8_t> encode_png(int width, int height, std::span<const std::uint8_t> pixels);

// Row y of an image, top first: width * 3 bytes; nullptr when it cannot be had.
using PngRows = std::function<const std::uint8_t*(int y)>;
// Where a file's bytes go, in order; false stops the writing.
using PngSink = std::function<bool(std::span<const std::uint8_t> bytes)>;
// The same file handed to `sink` piece by piece, the rows asked for one at a time in
// order: some 16 kB pass through at once, whatever the image's size. False when a row
// could not be had or the sink refused.
bool stream_png(int width, int height, const PngRows& rows, const PngSink& sink);

// Creates the directories leading to path first, then writes the file whole or not at
// all (write_file_atomically). On false, error holds one line that ends with the reason.
bool write_png(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels,
               std::string& error);
// The same from rows asked for one at a time.
bool write_png_rows(const std::string& path, int width, int height, const PngRows& rows,
                    std::string& error);
