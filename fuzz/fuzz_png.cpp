// Random sizes (up to 300x300) and pixels through the PNG encoder, read back by libpng
// and, for the image data alone, by zlib.
#include <png.h>
#include <zlib.h>

#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "toolkit/capture/png_writer.h"

namespace {

// Turns the fuzzer's bytes into an RGB image, encodes it and requires two independent decoders to
// give the same pixels back. The first four bytes choose width and height, so both are read before
// make_pixels drains the input. The encoded size must match png_encoded_size; then libpng decodes
// the whole file, and zlib inflates the IDAT data for comparison with rows rebuilt from the same
// pixels. A mismatch aborts through FUZZ_CHECK.
std::uint32_t be32(const std::uint8_t* bytes) {
  return std::uint32_t(bytes[0]) << 24 | std::uint32_t(bytes[1]) << 16 |
         std::uint32_t(bytes[2]) << 8 | bytes[3];
}

// The pixels cycle through the input's remaining bytes, so a short input can paint a
// large image; each pass is shifted so that rows do not all repeat.
std::vector<std::uint8_t> make_pixels(int width, int height, FuzzInput& input) {
  std::string_view rest = input.rest();
  std::vector<std::uint8_t> pixels(std::size_t(width) * height * 3);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    if (rest.empty()) {
      pixels[i] = static_cast<std::uint8_t>(i * 7);
    } else {
      // With 10 bytes left, pixel byte 23 is input byte 3 plus 2, wrapping at 256.
      std::size_t pass = i / rest.size();
      pixels[i] = static_cast<std::uint8_t>(rest[i % rest.size()] + pass);
    }
  }
  return pixels;
}

void check_with_libpng(const std::vector<std::uint8_t>& png, int width, int height,
                       const std::vector<std::uint8_t>& pixels) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  FUZZ_CHECK(png_image_begin_read_from_memory(&image, png.data(), png.size()),
             "%dx%d: libpng refuses the header: %s", width, height, image.message);
  FUZZ_CHECK(image.width == std::uint32_t(width) && image.height == std::uint32_t(height),
             "%dx%d read back as %ux%u", width, height, image.width, image.height);
  // The format must be set before PNG_IMAGE_SIZE, which computes the buffer from it: three bytes a
  // pixel and no row padding, the layout of pixels.
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> decoded(PNG_IMAGE_SIZE(image));
  bool read = png_image_finish_read(&image, nullptr, decoded.data(), 0, nullptr);
  FUZZ_CHECK(read, "%dx%d: libpng cannot decode: %s", width, height, image.message);
  FUZZ_CHECK(decoded == pixels, "%dx%d: the pixels libpng decodes differ", width, height);
}

// The IDAT chunk follows the signature and the IHDR chunk and holds the whole stream.
void check_with_zlib(const std::vector<std::uint8_t>& png, int width, int height,
                     const std::vector<std::uint8_t>& pixels) {
  // Signature, then IHDR's length, type and CRC, then its data: 33. The IDAT length sits there,
  // its type at 37 and its data at 41.
  constexpr std::size_t idat_offset = 8 + 12 + 13;
  FUZZ_CHECK(png.size() > idat_offset + 8 && std::memcmp(&png[idat_offset + 4], "IDAT", 4) == 0,
             "%dx%d: no IDAT chunk after IHDR", width, height);
  std::uint32_t stream_size = be32(&png[idat_offset]);
  // The last 12 is an empty IEND chunk, so a second IDAT or any extra chunk fails here. It also
  // keeps the read in uncompress within the file.
  FUZZ_CHECK(idat_offset + 12 + stream_size + 12 == png.size(),
             "%dx%d: IDAT of %u bytes in a file of %zu", width, height, stream_size, png.size());
  std::size_t row = std::size_t(width) * 3;
  std::vector<std::uint8_t> expected;
  for (int y = 0; y < height; ++y) {
    // Every row starts with filter type 0, so other filters fail here even where libpng accepts
    // them.
    expected.push_back(0);
    expected.insert(expected.end(), pixels.begin() + y * row, pixels.begin() + (y + 1) * row);
  }
  // The spare byte lets a stream that is one byte too long inflate and fail the comparison below.
  std::vector<std::uint8_t> raw(expected.size() + 1);
  uLongf raw_size = raw.size();
  int status = uncompress(raw.data(), &raw_size, &png[idat_offset + 8], stream_size);
  FUZZ_CHECK(status == Z_OK, "%dx%d: zlib says %d", width, height, status);
  raw.resize(raw_size);
  FUZZ_CHECK(raw == expected, "%dx%d: the zlib stream holds other data", width, height);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput input{data, size};
  int width = input.in_range(1, 300);
  int height = input.in_range(1, 300);
  std::vector<std::uint8_t> pixels = make_pixels(width, height, input);
  std::vector<std::uint8_t> png = encode_png(width, height, pixels);
  FUZZ_CHECK(png.size() == png_encoded_size(width, height), "%dx%d: %zu bytes, expected %zu",
             width, height, png.size(), png_encoded_size(width, height));
  check_with_libpng(png, width, height, pixels);
  check_with_zlib(png, width, height, pixels);
  return 0;
}
