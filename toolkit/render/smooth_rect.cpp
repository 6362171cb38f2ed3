/*
 * Renders a shape key one row at a time into a compacted buffer, blends such buffers over window
 * pixels and caches them by key. Each pixel outside the plain body gets its shadow strength and
 * edge coverage from a signed distance to the rounded outline, and these become either an ARGB
 * value or an opaque colour over the backdrop. Compositing walks the stored spans directly, so
 * long runs cost little. The body test in the renderer and the opaque interior rectangle must
 * agree, because drawing code fills that rectangle without compositing it.
 */
#include "toolkit/render/smooth_rect.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "toolkit/render/color.h"
#include "toolkit/render/rounded_look.h"

namespace {

// The seed's own shifted bits enter each step, so order counts: width and height swapped normally
// give another hash.
void hash_combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ull + (seed << 6) + (seed >> 2);
}

void hash_rgb(std::size_t& seed, Rgb c) { hash_combine(seed, pack_rgb(c)); }

uint32_t argb(int alpha, Rgb c) { return uint32_t(alpha & 0xff) << 24 | pack_rgb(c); }

Rgb channels(uint32_t pixel) {
  return {int(pixel >> 16 & 0xff), int(pixel >> 8 & 0xff), int(pixel & 0xff)};
}

// The outline is shifted down by dy and its edge softened over s pixels, half on each side. With s
// = 16 the strength is 0 from 8 pixels outside, k.o / 2 on the edge and the full k.o from 8 pixels
// inside, along a smooth curve.
double shadow_alpha(const SmoothRectKey& k, double x, double y) {
  if (k.o <= 0) return 0.0;
  double ds = rounded_rect_distance(x + 0.5, y - k.dy + 0.5, k.w, k.h, k.r);
  double u = 0.5 - ds / (k.s > 0 ? k.s : 1);
  if (u >= 1) return k.o;
  if (u <= 0) return 0.0;
  return k.o * (u * u * (3 - 2 * u));
}

// The border's weight rises from 0 at depth b to 1 at the edge and stays 1 beyond it. With b = 1,
// a distance of -0.5 gives 0.5.
Rgb shape_colour(const SmoothRectKey& k, Rgb row, double dc) {
  if (k.b <= 0 || dc <= -k.b) return row;
  double t = std::clamp((dc + k.b) / k.b, 0.0, 1.0);
  return mix(row, k.border, t);
}

// The shadow is black: it adds alpha but no colour, so the colour has to be rescaled from the
// coverage to the combined alpha. Coverage 0.5 over shadow 0.18 gives 0.59, stored as 150.
uint32_t argb_pixel(Rgb c, double cov, double sa) {
  if (cov <= 0) return sa > 0 ? argb(round_half_away(255 * sa), Rgb{}) : 0u;
  double a = sa * (1 - cov) + cov;
  Rgb shown{unpremultiply(c.r, cov, a), unpremultiply(c.g, cov, a), unpremultiply(c.b, cov, a)};
  return argb(round_half_away(255 * a), shown);
}

// With no alpha to carry the shadow, it is worked into the backdrop before the shape is mixed over
// it.
uint32_t opaque_pixel(const SmoothRectKey& k, Rgb c, double cov, double sa) {
  Rgb ground = darken(k.backdrop, sa);
  return pack_rgb(cov <= 0 ? ground : mix(ground, c, cov));
}

inline uint32_t blend(uint32_t p, uint32_t q) {
  const int a = int(p >> 24);
  if (a == 255) return p & 0xffffff;
  if (a == 0) return q & 0xffffff;
  const Rgb fg = channels(p);
  const Rgb bg = channels(q);
  return pack_rgb({over(fg.r, bg.r, a), over(fg.g, bg.g, a), over(fg.b, bg.b, a)});
}

}  // namespace

// Takes in every field that equality compares. Channels are hashed by their low 8 bits only, which
// at worst makes unequal keys collide; equal keys still hash alike.
std::size_t SmoothRectKeyHash::operator()(const SmoothRectKey& k) const {
  std::size_t seed = 0;
  for (int v : {k.w, k.h, k.r, k.b, k.dy, k.s}) hash_combine(seed, std::hash<int>{}(v));
  hash_combine(seed, std::hash<double>{}(k.o));
  for (Rgb c : {k.top, k.bottom, k.border, k.backdrop}) hash_rgb(seed, c);
  return seed;
}

int smooth_rect_margin(int dy, int s, double o) { return o > 0 ? std::abs(dy) + s + 2 : 2; }

// qx and qy tell how far the point lies beyond the corner centres on each axis. For a 20 x 20
// shape with r = 5, the point (20, 10) has qx = 5 and qy = -5, giving 0, on the edge; the centre
// gives -10.
double rounded_rect_distance(double px, double py, double w, double h, double r) {
  double qx = std::fabs(px - w / 2) - (w / 2 - r);
  double qy = std::fabs(py - h / 2) - (h / 2 - r);
  const double ox = std::max(qx, 0.0);
  const double oy = std::max(qy, 0.0);
  return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - r;
}

SmoothRectBuffer::SmoothRectBuffer(int width, int height, int margin)
    : width(width), height(height), margin(margin) {
  rows_.reserve(std::size_t(std::max(height, 0)));
}

SmoothRectBuffer::SmoothRectBuffer(const std::vector<uint32_t>& pixels, int width, int height,
                                   int margin, PixelRect ink)
    : SmoothRectBuffer(width, height, margin) {
  for (int j = 0; j < height; ++j) add_row(pixels.data() + std::size_t(j) * width);
  // Replaces the ink that add_row gathered from the alpha bytes.
  this->ink = ink;
}

// The rows between a shape's corners mostly differ only in their run (a gradient's body):
// such a row shares the ends the row above it keeps.
bool SmoothRectBuffer::same_ends_as_last(const uint32_t* row, Row& kept) const {
  if (rows_.empty()) return false;
  const Row& last = rows_.back();
  if (last.run_start != kept.run_start || last.run_end != kept.run_end) return false;
  const uint32_t* ends = ends_.data() + last.offset;
  // The left end is stored first and the right end directly after it, so the right one starts at
  // ends + run_start.
  if (!std::equal(row, row + kept.run_start, ends) ||
      !std::equal(row + kept.run_end, row + width, ends + kept.run_start)) {
    return false;
  }
  kept.offset = last.offset;
  return true;
}

// A row A B C C C C B A has its middle at index 4 and its run at [2, 6), so only A B B A is kept.
// Must be called once per row, top to bottom, since the row number is the count of rows so far.
void SmoothRectBuffer::add_row(const uint32_t* row) {
  const int j = int(rows_.size());
  Row kept;
  kept.offset = ends_.size();
  if (width > 0) {
    // The run through the middle column, as far as it reaches either way.
    const int middle = width / 2;
    kept.run_pixel = row[middle];
    kept.run_start = middle;
    while (kept.run_start > 0 && row[kept.run_start - 1] == kept.run_pixel) --kept.run_start;
    kept.run_end = middle + 1;
    while (kept.run_end < width && row[kept.run_end] == kept.run_pixel) ++kept.run_end;
    if (!same_ends_as_last(row, kept)) {
      ends_.insert(ends_.end(), row, row + kept.run_start);
      ends_.insert(ends_.end(), row + kept.run_end, row + width);
    }
  }
  // Pushed only after the comparison of ends, which takes the last stored row to be the one above.
  rows_.push_back(kept);
  // Grown by doubling, the ends would keep up to twice their size for as long as the
  // shape is cached.
  if (int(rows_.size()) == height) ends_.shrink_to_fit();
  int first = 0;
  while (first < width && row[first] >> 24 == 0) ++first;
  if (first == width) return;
  // No lower bound is needed: the scan from the left has already found a visible pixel to stop at.
  int last = width - 1;
  while (row[last] >> 24 == 0) --last;
  ink = bounding(ink, {first, j, last + 1, j + 1});
}

uint32_t SmoothRectBuffer::pixel(int i, int j) const {
  uint32_t p = 0;
  copy_row(j, i, 1, &p);
  return p;
}

// j and the span must lie inside the buffer; nothing is checked here.
void SmoothRectBuffer::copy_row(int j, int i0, int count, uint32_t* out) const {
  visit_row(
      j, i0, count, [out](int at, const uint32_t* kept, int n) { std::copy(kept, kept + n, out + at); },
      [out](int at, uint32_t p, int n) { std::fill(out + at, out + at + n, p); });
}

SmoothRectBuffer render_smooth_rect(const SmoothRectKey& k, bool alpha) {
  const int margin = smooth_rect_margin(k.dy, k.s, k.o);
  SmoothRectBuffer out(k.w + 2 * margin, k.h + 2 * margin, margin);
  // One row at a time: the whole buffer never exists uncompacted.
  std::vector<uint32_t> line(std::size_t(out.width));
  for (int j = 0; j < out.height; ++j) {
    const int y = j - margin;
    // The first row takes the top colour and the last the bottom one; with h = 11, y = 5 gives
    // 0.5. Margin rows clamp to the ends, and a height below 2 would otherwise divide by zero.
    const double t = k.h < 2 ? 0.0 : std::clamp(double(y) / (k.h - 1), 0.0, 1.0);
    const Rgb row = mix(k.top, k.bottom, t);
    const bool interior_row = k.b < y && y < k.h - k.b - 1;
    for (int i = 0; i < out.width; ++i) {
      const int x = i - margin;
      // Here the pixel is fully covered and deeper than the border, so the distance work would
      // only lead back to the row's colour.
      if (interior_row && k.r < x && x < k.w - k.r - 1 && k.b < x && x < k.w - k.b - 1) {
        line[i] = alpha ? argb(255, row) : pack_rgb(row);
        continue;
      }
      const double sa = shadow_alpha(k, x, y);
      const double dc = rounded_rect_distance(x + 0.5, y + 0.5, k.w, k.h, k.r);
      // Distances are taken at pixel centres: a centre on the edge is half covered, one half a
      // pixel inside fully, one half a pixel outside not at all.
      const double cov = std::clamp(0.5 - dc, 0.0, 1.0);
      const Rgb c = cov > 0 ? shape_colour(k, row, dc) : row;
      line[i] = alpha ? argb_pixel(c, cov, sa) : opaque_pixel(k, c, cov, sa);
    }
    out.add_row(line.data());
  }
  // The opaque variant has alpha byte 0 throughout, so add_row found no ink in it.
  if (!alpha) out.ink = {0, 0, out.width, out.height};
  return out;
}

uint32_t composite_pixel(uint32_t p, uint32_t q) { return blend(p, q); }

void composite_region(const SmoothRectBuffer& shape, int shape_x, int shape_y,
                      std::span<uint32_t> pixels, int width, int height) {
  composite_region(shape, shape_x, shape_y, pixels.data(), width, height, std::size_t(width));
}

namespace {

// x / 255 for any x up to 255 * 255, exactly, without a division.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }

// blend without its branches (alpha 255 and 0 give the same through the arithmetic), so
// that a row is composited several pixels at a time.
inline uint32_t blend_all_channels(uint32_t p, uint32_t q) {
  // The weights add up to 255, which keeps each sum within div255's range. With alpha 128, 200
  // over 100 gives 38300, and so 150.
  const uint32_t a = p >> 24;
  const uint32_t na = 255 - a;
  const uint32_t r = div255((p >> 16 & 0xff) * a + (q >> 16 & 0xff) * na);
  const uint32_t g = div255((p >> 8 & 0xff) * a + (q >> 8 & 0xff) * na);
  const uint32_t b = div255((p & 0xff) * a + (q & 0xff) * na);
  return r << 16 | g << 8 | b;
}

}  // namespace

// The area must lie within the shape's buffer, so callers clip to the ink first. Pixels are
// replaced in place, which makes the order of overlapping shapes matter.
void composite_region(const SmoothRectBuffer& shape, int shape_x, int shape_y, uint32_t* pixels,
                      int width, int height, std::size_t stride) {
  for (int y = 0; y < height; ++y) {
    uint32_t* dst = pixels + std::size_t(y) * stride;
    shape.visit_row(
        shape_y + y, shape_x, width,
        [dst](int at, const uint32_t* src, int n) {
          for (int x = 0; x < n; ++x) dst[at + x] = blend_all_channels(src[x], dst[at + x]);
        },
        [dst](int at, uint32_t p, int n) {
          // A run is mostly nothing at all (the margin) or the body's opaque colour.
          if (p >> 24 == 0) return;
          if (p >> 24 == 255) {
            std::fill(dst + at, dst + at + n, p & 0xffffff);
            return;
          }
          for (int x = 0; x < n; ++x) dst[at + x] = blend_all_channels(p, dst[at + x]);
        });
  }
}

// Matches the renderer's body test, where each row has a single colour. For w = 100, h = 60, r =
// 8, b = 1 and margin 24 it spans columns 33 to 114 and rows 26 to 82, ends exclusive.
PixelRect opaque_interior(const SmoothRectKey& key, int margin) {
  const int inset = std::max(key.r, key.b) + 1;
  return {margin + inset, margin + key.b + 1, margin + key.w - inset - 1,
          margin + key.h - key.b - 1};
}

std::vector<PixelRect> read_back_areas(const PixelRect& clip, const PixelRect& opaque) {
  const PixelRect inner{std::max(clip.x0, opaque.x0), std::max(clip.y0, opaque.y0),
                        std::min(clip.x1, opaque.x1), std::min(clip.y1, opaque.y1)};
  constexpr long pixels_worth_a_round_trip = 32 * 1024;
  // A 400 x 200 clip with a 380 x 180 opaque part is split, as 68400 pixels pass both tests; an
  // opaque part of 180 x 130 has only 23400 and is read whole.
  if (inner.empty() || 2 * inner.area() < clip.area() || inner.area() < pixels_worth_a_round_trip) {
    return {clip};
  }
  std::vector<PixelRect> bands = {
      {clip.x0, clip.y0, clip.x1, inner.y0},   // above
      {clip.x0, inner.y1, clip.x1, clip.y1},   // below
      {clip.x0, inner.y0, inner.x0, inner.y1}, // left
      {inner.x1, inner.y0, clip.x1, inner.y1}, // right
  };
  // A band is empty where the opaque part reaches the edge of the clip.
  std::erase_if(bands, [](const PixelRect& band) { return band.empty(); });
  return bands;
}

const SmoothRectBuffer* SmoothRectCache::find(const SmoothRectKey& key) const {
  auto hit = buffers_.find(key);
  return hit == buffers_.end() ? nullptr : &hit->second;
}

// Counts the pixel and row storage of the buffers, not the keys or the map's own nodes.
std::size_t SmoothRectCache::stored_bytes() const {
  std::size_t bytes = 0;
  for (const auto& [key, buffer] : buffers_) bytes += buffer.stored_bytes();
  return bytes;
}

// The returned reference, like a pointer from find, outlives later growth of the map but not the
// insertion that empties it. Callers holding several buffers must allow for that.
const SmoothRectBuffer& SmoothRectCache::insert(const SmoothRectKey& key, SmoothRectBuffer buffer) {
  // Tested before inserting, so 1025 buffers can be stored and the insertion after that starts
  // from an empty map.
  if (buffers_.size() > limit) buffers_.clear();
  return buffers_.insert_or_assign(key, std::move(buffer)).first->second;
}

SmoothRectCache& smooth_rect_cache() {
  static SmoothRectCache cache;
  return cache;
}
