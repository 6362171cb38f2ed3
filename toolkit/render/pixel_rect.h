/*
 * Integer rectangle arithmetic for clipping, damage and overlap tests. Empty results are not
 * normalised, so callers check empty() before using a width or height.
 */
#pragma once
#include <algorithm>

// A half-open rectangle [x0, x1) x [y0, y1) of window pixels.
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x1 <= x0 || y1 <= y0; }
  // Inverted sides of -2 and -3 would multiply to 6, hence the empty test. Widening one factor
  // first keeps the product in long.
  long area() const { return empty() ? 0 : long(x1 - x0) * (y1 - y0); }
  int width() const { return x1 - x0; }
  int height() const { return y1 - y0; }
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Disjoint inputs give inverted edges: x ranges 0 to 10 and 20 to 30 yield x0 = 20, x1 = 10, which
// empty() reports.
inline PixelRect intersection(const PixelRect& a, const PixelRect& b) {
  return {std::max(a.x0, b.x0), std::max(a.y0, b.y0), std::min(a.x1, b.x1), std::min(a.y1, b.y1)};
}

inline bool overlaps(const PixelRect& a, const PixelRect& b) {
  return !intersection(a, b).empty();
}

// The smallest rectangle holding both; an empty one adds nothing.
inline PixelRect bounding(const PixelRect& a, const PixelRect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

inline bool contains(const PixelRect& outer, const PixelRect& inner) {
  return inner.empty() || intersection(outer, inner) == inner;
}

inline PixelRect grown(const PixelRect& r, int left, int top, int right, int bottom) {
  return {r.x0 - left, r.y0 - top, r.x1 + right, r.y1 + bottom};
}
