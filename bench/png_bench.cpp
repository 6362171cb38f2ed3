/*
 * Times PNG writing and encoding, the separate steps of the encoder, and the conversion of a
 * 32-bit window image to RGB. Plain memory copies and libpng at level 0 run on the same pixels as
 * yardsticks. Inputs are built on first use and kept in statics, before the timed loops start, so
 * their cost stays out of the figures. Throughput is counted in raw RGB bytes, not in the size of
 * the PNG, which makes the rates comparable across benchmarks. main hands everything to the
 * recording runner.
 */
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_figures.h"
#include "tests/support/png_reference.h"
#include "tests/support/xvfb_server.h"
#include "toolkit/capture/image_pixels.h"
#include "toolkit/capture/png_writer.h"

namespace {

struct Size {
  int width, height;
};
constexpr Size window_size{960, 680};
constexpr Size uhd8k_size{7680, 4320};

// The cast comes first so that the whole product is computed in size_t; 7680 x 4320 gives
// 99,532,800 bytes.
std::size_t rgb_bytes(int width, int height) { return std::size_t(width) * height * 3; }

// Pixels that look like a window: flat runs and gradients, never all zero.
const std::vector<std::uint8_t>& test_pixels(int width, int height) {
  // The buffer is picked by width alone and filled once, so callers must keep to the two sizes
  // above: another size would get a buffer of the wrong length.
  static std::vector<std::uint8_t> small, large;
  std::vector<std::uint8_t>& pixels = width == uhd8k_size.width ? large : small;
  if (pixels.empty()) {
    pixels.resize(rgb_bytes(width, height));
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      seed = seed * 1103515245u + 12345u;
      // i / 3 is the pixel's index. Of every 97 pixels the first 60 have the flat colour 0x21,
      // 0x22, 0x23, and the other 37 take the top byte of the generator. The fixed seed gives the
      // same pixels in every run, so figures from different runs can be compared.
      pixels[i] = std::uint8_t((i / 3 % 97 < 60) ? 0x21 + i % 3 : seed >> 24);
    }
  }
  return pixels;
}

std::string scratch_file() {
  const char* dir = std::getenv("TMPDIR");
  return std::string(dir && *dir ? dir : "/tmp") + "/heatstrip-png-bench.png";
}

void BM_WritePng(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto& pixels = test_pixels(w, h);
  const std::string path = scratch_file();
  std::string error;
  for (auto _ : state) {
    // The file output is part of the measured time, unlike in BM_EncodePng. Iterations share one
    // path, and the file is removed after the loop, outside the timing.
    if (!write_png(path, w, h, pixels, error)) return state.SkipWithError(error.c_str());
  }
  std::remove(path.c_str());
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}

void BM_EncodePng(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto& pixels = test_pixels(w, h);
  for (auto _ : state) benchmark::DoNotOptimize(encode_png(w, h, pixels));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}

// The floor: the same bytes copied once into a buffer that already exists.
void BM_Memcpy(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto& pixels = test_pixels(w, h);
  // Constructing the vector zero-fills it, so its pages have been touched before timing starts, in
  // contrast to BM_MemcpyFresh.
  std::vector<std::uint8_t> copy(pixels.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), pixels.data(), pixels.size());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}

// The same copy into a new buffer each time, as the encoder's output is: page faults included.
void BM_MemcpyFresh(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto& pixels = test_pixels(w, h);
  for (auto _ : state) {
    // Plain new[] leaves the bytes uninitialised, so the copy is the first to touch them. A vector
    // or make_unique would zero them first and add a second pass over the memory.
    std::unique_ptr<std::uint8_t[]> copy(new std::uint8_t[pixels.size()]);
    std::memcpy(copy.get(), pixels.data(), pixels.size());
    benchmark::DoNotOptimize(copy.get());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}

// libpng's write callback: it is called with successive pieces of the output, and the io pointer
// is the vector given to png_set_write_fn.
void append_to_vector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// libpng at compression level 0 (stored blocks too), no filtering, into memory.
void BM_LibpngLevel0(benchmark::State& state) {
  const int w = int(state.range(0)), h = int(state.range(1));
  const auto& pixels = test_pixels(w, h);
  std::vector<png_bytep> rows(static_cast<std::size_t>(h));
  // png_write_image wants non-const row pointers, hence the cast. Rows lie w * 3 bytes apart
  // without padding, and the table is built once, outside the timing.
  for (int y = 0; y < h; ++y) rows[std::size_t(y)] = const_cast<png_bytep>(pixels.data()) + std::size_t(y) * w * 3;
  for (auto _ : state) {
    std::vector<std::uint8_t> out;
    out.reserve(png_encoded_size(w, h));
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports an error by jumping back here, so this must come before the calls below. It
    // is repeated in every iteration because the jump buffer belongs to the png struct just
    // created.
    if (setjmp(png_jmpbuf(png))) {
      png_destroy_write_struct(&png, &info);
      return state.SkipWithError("libpng failed");
    }
    png_set_write_fn(png, &out, append_to_vector, nullptr);
    png_set_compression_level(png, 0);
    png_set_filter(png, 0, PNG_FILTER_NONE);
    png_set_IHDR(png, info, png_uint_32(w), png_uint_32(h), 8, PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    // The order matters to libpng: settings and IHDR first, then the info, the rows and the end of
    // the file.
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}

// The pieces of the encoder, on the 8K image.
void BM_Crc32(benchmark::State& state) {
  const auto& pixels = test_pixels(uhd8k_size.width, uhd8k_size.height);
  for (auto _ : state) benchmark::DoNotOptimize(png_crc32(pixels));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}

// Uses the same 8K pixels as BM_Crc32, so the two times can be compared directly.
void BM_Crc32Bitwise(benchmark::State& state) {
  const auto& pixels = test_pixels(uhd8k_size.width, uhd8k_size.height);
  for (auto _ : state) benchmark::DoNotOptimize(png_crc32_bitwise(pixels));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}

void BM_Adler32(benchmark::State& state) {
  const auto& pixels = test_pixels(uhd8k_size.width, uhd8k_size.height);
  for (auto _ : state) benchmark::DoNotOptimize(adler32(pixels));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}

void BM_RawImageData(benchmark::State& state) {
  const auto& pixels = test_pixels(uhd8k_size.width, uhd8k_size.height);
  for (auto _ : state) {
    benchmark::DoNotOptimize(raw_image_data(uhd8k_size.width, uhd8k_size.height, pixels));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(pixels.size()));
}

// Follows BENCHMARK(...) and registers two runs, whose arguments arrive as range(0) for the width
// and range(1) for the height. The names end in /960/680 and /7680/4320. The unit affects the
// printed table; recorded figures are in microseconds regardless.
#define PNG_SIZES ->Args({window_size.width, window_size.height})->Args({uhd8k_size.width, uhd8k_size.height})->Unit(benchmark::kMillisecond)
BENCHMARK(BM_WritePng) PNG_SIZES;
BENCHMARK(BM_EncodePng) PNG_SIZES;
BENCHMARK(BM_Memcpy) PNG_SIZES;
BENCHMARK(BM_MemcpyFresh) PNG_SIZES;
BENCHMARK(BM_LibpngLevel0) PNG_SIZES;
BENCHMARK(BM_Crc32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Crc32Bitwise)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Adler32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RawImageData)->Unit(benchmark::kMillisecond);

// The capture's conversion of a grabbed 960 x 680 window image to RGB bytes.
struct GrabbedImage {
  Display* display = nullptr;
  XImage* image = nullptr;

  // Built on the first call and shared by both conversion benchmarks. The image stays null when no
  // display opens, so callers must check it before use.
  static GrabbedImage& get() {
    static GrabbedImage grabbed;
    return grabbed;
  }

 private:
  GrabbedImage() {
    display = XvfbServer::shared().open_display();
    if (!display) return;
    const int screen = DefaultScreen(display);
    const std::size_t bytes = std::size_t(window_size.width) * window_size.height * 4;
    // The buffer comes from malloc because an XImage's data is released with free if XDestroyImage
    // is called on it. At four bytes a pixel it holds 2,611,200 bytes.
    char* data = static_cast<char*>(std::malloc(bytes));
    // The i / 4096 term shifts the pattern from one 4096-byte block to the next: byte 0 is 0, byte
    // 4096 is 1.
    for (std::size_t i = 0; i < bytes; ++i) data[i] = char(i * 7 + i / 4096);
    // Rows are padded to 32 bits, and the final 0 lets Xlib work out the bytes per line itself.
    image = XCreateImage(display, DefaultVisual(display, screen), unsigned(DefaultDepth(display, screen)),
                         ZPixmap, 0, data, unsigned(window_size.width), unsigned(window_size.height), 32, 0);
  }
};

void BM_CaptureConvertDirect(benchmark::State& state) {
  GrabbedImage& grabbed = GrabbedImage::get();
  // The direct conversion reads the image's memory as four-byte pixels, so other layouts are
  // skipped with an error instead of being timed.
  if (!grabbed.image || grabbed.image->bits_per_pixel != 32) return state.SkipWithError("no 32-bit image");
  PixelRows rows{reinterpret_cast<const std::uint8_t*>(grabbed.image->data), grabbed.image->width,
                 grabbed.image->height, grabbed.image->bytes_per_line};
  for (auto _ : state) benchmark::DoNotOptimize(rgb_from_lsb32(rows));
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(rgb_bytes(rows.width, rows.height)));
}

void BM_CaptureConvertPerPixel(benchmark::State& state) {
  GrabbedImage& grabbed = GrabbedImage::get();
  if (!grabbed.image) return state.SkipWithError("no image");
  XImage* image = grabbed.image;
  // XGetPixel goes through a function pointer in the image, 652,800 times per iteration here. It
  // handles other pixel sizes too, which is why no 32-bit check is needed above. The output vector
  // is made inside the loop, so its allocation is timed.
  for (auto _ : state) {
    std::vector<std::uint8_t> rgb;
    rgb.reserve(rgb_bytes(image->width, image->height));
    for (int y = 0; y < image->height; ++y)
      for (int x = 0; x < image->width; ++x) put_rgb(rgb, XGetPixel(image, x, y));
    benchmark::DoNotOptimize(rgb.data());
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(rgb_bytes(image->width, image->height)));
}
BENCHMARK(BM_CaptureConvertDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CaptureConvertPerPixel)->Unit(benchmark::kMillisecond);

}  // namespace

// The prefix starts the recorded keys, as in "png.BM_Crc32", and keeps them apart from other
// programs' figures in the shared file.
int main(int argc, char** argv) { return run_benchmarks_recording_medians(argc, argv, "png."); }
