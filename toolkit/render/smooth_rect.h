#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "toolkit/render/pixel_rect.h"
#include "toolkit/render/rgb.h"

// Pure rendering of smooth rounded rectangles: gradient body, border ring, anti-aliased
// corners and a soft drop shadow, into 32-bit pixels. No X types here.

// Everything that decides a rendered shape; also the cache key (no position).
struct SmoothRectKey {
  int w = 0;
  int h = 0;
  int r = 0;
  int b = 0;
  int dy = 0;
  int s = 0;
  double o = 0.0;
  Rgb top;
  Rgb bottom;
  Rgb border;
  Rgb backdrop;
  friend bool operator==(const SmoothRectKey&, const SmoothRectKey&) = default;
};

struct SmoothRectKeyHash {
  std::size_t operator()(const SmoothRectKey& key) const;
};

// A rendered shape: width x height pixels, 0xAARRGGBB (the opaque variant leaves the alpha
// byte 0). The shape's own (0, 0) is at (margin, margin) of the buffer. Most of each row
// is one pixel repeated (the straight top and bottom edges, the body, the shadow under
// it), so a row keeps its two ends and that one pixel between them, and a row whose ends
// are those of the row above shares them: a chart's panel needs a few kB instead of 860.
struct SmoothRectBuffer {
  int width = 0;
  int height = 0;
  int margin = 0;
  // The smallest part of the buffer outside which every pixel is fully transparent (all
  // of it for the opaque variant), in buffer coordinates.
  PixelRect ink;

  SmoothRectBuffer() = default;
  // Rows to come, each through add_row.
  SmoothRectBuffer(int width, int height, int margin);
  // All the pixels at once, row-major; the ink is the given one.
  SmoothRectBuffer(const std::vector<uint32_t>& pixels, int width, int height, int margin,
                   PixelRect ink = {});
  // The next row, `width` pixels; the ink grows to take in what shows of it.
  void add_row(const uint32_t* row);

  uint32_t pixel(int i, int j) const;
  // Pixels [i0, i0 + count) of row j into out.
  void copy_row(int j, int i0, int count, uint32_t* out) const;
  // Pixels [i0, i0 + count) of row j as the spans it is stored in: stored(offset, pixels, n)
  // for pixels kept one by one, run(offset, pixel, n) for one pixel repeated n times, each
  // at `offset` from i0, in order.
  template <typename Stored, typename Run>
  void visit_row(int j, int i0, int count, Stored&& stored, Run&& run) const;
  // Bytes it keeps (the benchmarks report what the cache holds).
  std::size_t stored_bytes() const {
    return ends_.capacity() * sizeof(uint32_t) + rows_.capacity() * sizeof(Row);
  }

 private:
  // Pixels [0, run_start) and [run_end, width) are kept, in that order from `offset` of
  // ends_; the pixels between are all run_pixel.
  struct Row {
    std::size_t offset = 0;
    int run_start = 0, run_end = 0;
    uint32_t run_pixel = 0;
  };
  bool same_ends_as_last(const uint32_t* row, Row& kept) const;
  std::vector<Row> rows_;
  std::vector<uint32_t> ends_;
};

template <typename Stored, typename Run>
void SmoothRectBuffer::visit_row(int j, int i0, int count, Stored&& stored, Run&& run) const {
  const Row& row = rows_[std::size_t(j)];
  const uint32_t* kept = ends_.data() + row.offset;
  const int i1 = i0 + count;
  if (const int n = std::min(i1, row.run_start) - i0; n > 0) stored(0, kept + i0, n);
  const int run_from = std::max(i0, row.run_start);
  if (const int n = std::min(i1, row.run_end) - run_from; n > 0) run(run_from - i0, row.run_pixel, n);
  const int right_from = std::max(i0, row.run_end);
  if (const int n = i1 - right_from; n > 0) {
    stored(right_from - i0, kept + row.run_start + (right_from - row.run_end), n);
  }
}

/* Rendering */
// Room around the shape for the shadow and the anti-aliased edge.
int smooth_rect_margin(int dy, int s, double o);
// Signed distance to a w x h rectangle with corner radius r and its corner at the origin;
// negative inside, in pixels.
double rounded_rect_distance(double px, double py, double w, double h, double r);
// alpha: the cached ARGB variant; otherwise opaque over the key's backdrop.
SmoothRectBuffer render_smooth_rect(const SmoothRectKey& key, bool alpha);

/* Read-back areas */
// The part of the key's buffer that the shape covers opaquely (the rows between the
// border rings, inside the corners), in buffer coordinates.
PixelRect opaque_interior(const SmoothRectKey& key, int margin);
// What to read back of the drawable under a shape clipped to `clip`, whose opaque part
// there is `opaque`: the bands around the opaque part when it is most of the area and
// large (a panel), otherwise the whole area in one request (a band costs a round trip,
// which only skipping many pixels pays for).
std::vector<PixelRect> read_back_areas(const PixelRect& clip, const PixelRect& opaque);

/* Compositing */
// One buffer pixel p over one window pixel q; the result is 0x00RRGGBB.
uint32_t composite_pixel(uint32_t p, uint32_t q);
// Blends the shape over `pixels` (width x height, row-major), which hold the window
// pixels of an area whose top-left corner lies at (shape_x, shape_y) of the buffer.
// Pixels the shape covers opaquely are never read.
void composite_region(const SmoothRectBuffer& shape, int shape_x, int shape_y,
                      std::span<uint32_t> pixels, int width, int height);
// The same into part of a larger buffer: row y is at pixels + y * stride.
void composite_region(const SmoothRectBuffer& shape, int shape_x, int shape_y, uint32_t* pixels,
                      int width, int height, std::size_t stride);

/* Cache */
// Rendered ARGB buffers by key. Once more than `limit` are stored, the next insertion
// empties the whole map first.
class SmoothRectCache {
 public:
  static constexpr std::size_t limit = 1024;

  const SmoothRectBuffer* find(const SmoothRectKey& key) const;
  const SmoothRectBuffer& insert(const SmoothRectKey& key, SmoothRectBuffer buffer);
  std::size_t size() const { return buffers_.size(); }
  std::size_t stored_bytes() const;
  void clear() { buffers_.clear(); }

 private:
  std::unordered_map<SmoothRectKey, SmoothRectBuffer, SmoothRectKeyHash> buffers_;
};

SmoothRectCache& smooth_rect_cache();
