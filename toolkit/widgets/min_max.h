#pragma once
#include <limits>

// The lowest and highest of some values; empty (max < min) when there were none.
struct MinMax {
  double min = std::numeric_limits<double>::infinity();
  double max = -std::numeric_limits<double>::infinity();

  bool empty() const { return max < min; }
  // NaN compares false both ways, so it never replaces an end.
  void add(double v) {
    if (v < min) min = v;
    if (v > max) max = v;
  }
  void add(const MinMax& other) {
    if (other.min < min) min = other.min;
    if (other.max > max) max = other.max;
  }
};
