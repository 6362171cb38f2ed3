#include "toolkit/capture/png_writer.h"


#include <algorithm>
#include <array>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "toolkit/capture/parent_directories.h"
#include "toolkit/capture/whole_file.h"
#include "toolkit/capture/write_all.h"

namespace {

constexpr std::uint8_t signature[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::size_t chunk_overhead = 12;  // length, type, CRC
constexpr std::size_t ihdr_size = 13;
constexpr std::size_t stored_block_max = 65535;
// What a streamed file gathers before it is handed on.
constexpr std::size_t pass_on_size = 16 * 1024;
constexpr std::uint32_t adler_modulus = 65521;
// The most bytes Adler-32 sums can take before they must be reduced to stay in 32 bits.
constexpr std::size_t adler_run = 5552;
constexpr std::uint32_t crc_polynomial = 0xEDB88320u;  // reflected

constexpr std::array<std::array<std::uint32_t, 256>, 8> make_crc_tables() {
  std::array<std::array<std::uint32_t, 256>, 8> tables{};
  for (std::uint32_t byte = 0; byte < 256; ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc_polynomial & (0u - (crc & 1u)));
    tables[0][byte] = crc;
  }
  for (std::size_t k = 1; k < 8; ++k)
    for (std::size_t byte = 0; byte < 256; ++byte)
      tables[k][byte] = (tables[k - 1][byte] >> 8) ^ tables[0][tables[k - 1][byte] & 0xFF];
  return tables;
}
constexpr auto crc_tables = make_crc_tables();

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

// The file's bytes as they are made, and the CRC of the chunk being built, folded over its
// bytes as they are appended (a long chunk is checksummed piece by piece while each piece
// is still in the cache). With a sink, what has gathered is handed to it and dropped once
// it reaches pass_on_size, so a file of any size passes through some 16 kB.
class PngOutput {
 public:
  PngOutput(std::vector<std::uint8_t>& out, const PngSink* sink) : out_(out), sink_(sink) {}

  std::vector<std::uint8_t>& bytes() { return out_; }
  // Bytes made so far, passed on or not.
  std::size_t position() const { return passed_ + out_.size(); }
  void start_crc() {
    checked_ = out_.size();
    crc_ = 0;
  }
  void catch_up() {
    crc_ = png_crc32({out_.data() + checked_, out_.size() - checked_}, crc_);
    checked_ = out_.size();
  }
  std::uint32_t crc() {
    catch_up();
    return crc_;
  }
  // Hands what has gathered to the sink once it is pass_on_size or more (all of it when
  // `all`); false once the sink has refused.
  bool pass_on(bool all = false) {
    if (!sink_ || (!all && out_.size() < pass_on_size)) return ok_;
    catch_up();
    ok_ = ok_ && (*sink_)(out_);
    passed_ += out_.size();
    out_.clear();
    checked_ = 0;
    return ok_;
  }
  // False once the sink has refused: nothing more is made.
  bool ok() const { return ok_; }

 private:
  std::vector<std::uint8_t>& out_;
  const PngSink* sink_;
  std::size_t passed_ = 0;
  std::size_t checked_ = 0;
  std::uint32_t crc_ = 0;
  bool ok_ = true;
};

// Every chunk is built in place by this one writer: the length and type first, then the
// `length` bytes of data that fill(out) appends, then the CRC over type and data.
template <typename Fill>
void append_chunk(PngOutput& out, const char* type, std::size_t length, Fill&& fill) {
  assert(std::strlen(type) == 4 && "a chunk type has four letters");
  put_u32_be(out.bytes(), static_cast<std::uint32_t>(length));
  out.start_crc();
  out.bytes().insert(out.bytes().end(), type, type + 4);
  [[maybe_unused]] const std::size_t data = out.position();
  fill(out);
  // (A refused sink stops the chunk short.)
  assert((!out.ok() || out.position() - data == length) &&
         "the chunk holds the length it announced");
  put_u32_be(out.bytes(), out.crc());
}

std::size_t zlib_stored_size(std::size_t raw_size) {
  return 2 + raw_size + 5 * stored_block_count(raw_size) + 4;
}

// Appends the stored blocks of `raw_size` bytes of raw data, which `append_raw`(out, n)
// supplies n bytes at a time, with the zlib header and trailer around them; the data goes
// into the chunk's CRC, and on to the sink, a piece at a time as it is written.
template <typename AppendRaw>
void append_zlib_stored(PngOutput& out, std::size_t raw_size, AppendRaw&& append_raw) {
  std::vector<std::uint8_t>& bytes = out.bytes();
  bytes.push_back(0x78);
  bytes.push_back(0x01);
  std::uint32_t adler = adler32({});
  std::size_t blocks = stored_block_count(raw_size);
  for (std::size_t i = 0; i < blocks; ++i) {
    std::size_t length = std::min(stored_block_max, raw_size - i * stored_block_max);
    bytes.push_back(i + 1 == blocks ? 0x01 : 0x00);
    put_u16_le(bytes, static_cast<std::uint16_t>(length));
    put_u16_le(bytes, static_cast<std::uint16_t>(~length));
    for (std::size_t done = 0; done < length;) {
      // Up to where the next piece is handed on.
      const std::size_t piece = std::min(length - done, pass_on_size - bytes.size() % pass_on_size);
      done += piece;
      const std::size_t data = bytes.size();
      append_raw(bytes, piece);
      adler = adler32({bytes.data() + data, piece}, adler);
      if (!out.pass_on()) return;
    }
  }
  put_u32_be(bytes, adler);
}

// The raw image data read from the rows, a filter byte 0 before each row. A row that
// cannot be had is written as zeros and the image marked failed.
class RawRows {
 public:
  RawRows(const PngRows& rows, std::size_t row_bytes) : rows_(rows), row_bytes_(row_bytes) {}

  void operator()(std::vector<std::uint8_t>& out, std::size_t n) {
    while (n > 0) {
      if (left_in_row_ == 0) {
        out.push_back(0);
        --n;
        next_ = rows_(y_++);
        if (!next_) failed = true;
        left_in_row_ = row_bytes_;
        continue;
      }
      std::size_t take = std::min(n, left_in_row_);
      if (next_) {
        out.insert(out.end(), next_, next_ + take);
        next_ += take;
      } else {
        out.insert(out.end(), take, 0);
      }
      left_in_row_ -= take;
      n -= take;
    }
  }
  bool failed = false;

 private:
  const PngRows& rows_;
  std::size_t row_bytes_;
  int y_ = 0;
  const std::uint8_t* next_ = nullptr;
  std::size_t left_in_row_ = 0;  // 0: the row's filter byte comes next
};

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

// Eight bytes per step ("slicing by 8"): table k holds the CRC register after a byte
// followed by k zero bytes, so eight lookups replace 64 shifts with the same result.
std::uint32_t png_crc32(std::span<const std::uint8_t> bytes, std::uint32_t so_far) {
  const auto& t = crc_tables;
  std::uint32_t crc = ~so_far;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    std::uint32_t low = crc ^ (std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                               std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
    crc = t[7][low & 0xFF] ^ t[6][(low >> 8) & 0xFF] ^ t[5][(low >> 16) & 0xFF] ^
          t[4][low >> 24] ^ t[3][p[4]] ^ t[2][p[5]] ^ t[1][p[6]] ^ t[0][p[7]];
  }
  for (; n > 0; --n, ++p) crc = (crc >> 8) ^ t[0][(crc ^ *p) & 0xFF];
  return ~crc;
}

std::uint32_t adler32(std::span<const std::uint8_t> bytes, std::uint32_t so_far) {
  std::uint32_t s1 = so_far & 0xFFFF;
  std::uint32_t s2 = so_far >> 16;
  const std::uint8_t* p = bytes.data();
  std::size_t n = bytes.size();
  while (n > 0) {
    const std::size_t run = std::min(n, adler_run);
    // Four independent sums over the run's four quarters, each started from zero, then
    // joined in order: a quarter of q bytes adds its byte sum to s1, and to s2 its own s2
    // plus q times the s1 before it. The same value, without one long dependency chain.
    const std::size_t q = run / 4;
    std::uint32_t quarter_s1[4] = {};
    std::uint32_t quarter_s2[4] = {};
    for (std::size_t i = 0; i < q; ++i) {
      for (std::size_t k = 0; k < 4; ++k) {
        quarter_s1[k] += p[k * q + i];
        quarter_s2[k] += quarter_s1[k];
      }
    }
    std::uint64_t t1 = s1;
    std::uint64_t t2 = s2;
    for (std::size_t k = 0; k < 4; ++k) {
      t2 += q * t1 + quarter_s2[k];
      t1 += quarter_s1[k];
    }
    for (std::size_t i = 4 * q; i < run; ++i) {
      t1 += p[i];
      t2 += t1;
    }
    s1 = std::uint32_t(t1 % adler_modulus);
    s2 = std::uint32_t(t2 % adler_modulus);
    p += run;
    n -= run;
  }
  return (s2 << 16) | s1;
}

void write_chunk(std::vector<std::uint8_t>& out, const char* type,
                 std::span<const std::uint8_t> data) {
  PngOutput output(out, nullptr);
  append_chunk(output, type, data.size(), [data](PngOutput& chunk) {
    chunk.bytes().insert(chunk.bytes().end(), data.begin(), data.end());
  });
}

std::size_t png_encoded_size(int width, int height) {
  return sizeof signature + chunk_overhead + ihdr_size + chunk_overhead +
         zlib_stored_size(raw_size_of(width, height)) + chunk_overhead;
}

namespace {

// The whole file into `out`, passed on to `sink` as it grows when there is one.
bool encode(int width, int height, const PngRows& rows, std::vector<std::uint8_t>& out,
            const PngSink* sink) {
  PngOutput output(out, sink);
  out.insert(out.end(), std::begin(signature), std::end(signature));
  write_chunk(out, "IHDR", ihdr_data(width, height));
  std::size_t raw_size = raw_size_of(width, height);
  RawRows raw(rows, static_cast<std::size_t>(width) * 3);
  append_chunk(output, "IDAT", zlib_stored_size(raw_size),
               [&](PngOutput& chunk) { append_zlib_stored(chunk, raw_size, raw); });
  write_chunk(out, "IEND", {});
  return output.pass_on(true) && !raw.failed;
}

// The rows of a pixel buffer held whole.
PngRows rows_of(int width, std::span<const std::uint8_t> pixels) {
  return [width, pixels](int y) { return pixels.data() + std::size_t(y) * width * 3; };
}

}  // namespace

std::vector<std::uint8_t> encode_png(int width, int height, std::span<const std::uint8_t> pixels) {
  assert(pixels.size() == static_cast<std::size_t>(width) * 3 * static_cast<std::size_t>(height) &&
         "the pixel buffer holds width * height * 3 bytes");
  std::vector<std::uint8_t> png;
  png.reserve(png_encoded_size(width, height));
  // Built straight from the pixels: no separate copy of the raw data.
  encode(width, height, rows_of(width, pixels), png, nullptr);
  assert(png.size() == png_encoded_size(width, height) && "the encoded size was computed up front");
  return png;
}

bool stream_png(int width, int height, const PngRows& rows, const PngSink& sink) {
  std::vector<std::uint8_t> out;
  out.reserve(pass_on_size + 64);
  return encode(width, height, rows, out, &sink);
}

bool write_png_rows(const std::string& path, int width, int height, const PngRows& rows,
                    std::string& error) {
  int failure = make_parent_directories(path);
  if (failure == 0) {
    const bool written = write_file_atomically(path, [&](int fd) {
      // Why a write failed, before reading more rows can change errno.
      int write_error = 0;
      const bool streamed = stream_png(width, height, rows, [fd, &write_error](std::span<const std::uint8_t> bytes) {
        if (write_all(fd, bytes.data(), bytes.size())) return true;
        write_error = errno;
        return false;
      });
      if (write_error != 0) errno = write_error;
      return streamed;
    });
    if (!written) failure = errno;
  }
  if (failure != 0) {
    error = "cannot write screenshot " + path + ": " + std::strerror(failure);
    return false;
  }
  return true;
}

bool write_png(const std::string& path, int width, int height, std::span<const std::uint8_t> pixels,
               std::string& error) {
  return write_png_rows(path, width, height, rows_of(width, pixels), error);
}
