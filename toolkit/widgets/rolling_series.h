#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolkit/widgets/min_max.h"

// The points of a long line series, kept by the application that reads them, for a chart
// that cannot afford to look at every point on every paint.
//
// How an application feeds a dense series: keep one RollingSeries per line, made with the
// number of points the chart is to show (a span of 24 h at 1 s: 86,400), and append each
// new reading as it arrives; once full, every append drops the oldest point, so the chart
// scrolls without a copy of the points. Point the line at it, once, with
// add_rolling_series (graph.h); the series is not copied and must outlive the graph's use
// of it. Repaint after appending. The chart then reads the point under the pointer with
// at(), and the lowest and highest value under each pixel column with min_max(), in
// O(log n), however many points the view holds. Index 0 is always the oldest point kept;
// first_number() gives its number among all points ever appended, for labels that name a
// point by its time (Graph::x_label_of). A missing reading may be appended as NaN: it is
// left out of every minimum and maximum, and a column that holds nothing else is a gap.

// The newest `capacity` points appended, oldest first. Beside the points, a pyramid of
// block summaries: level k holds the MinMax of each aligned block of leaf_block << k
// points, made once when the block's last point arrives (amortised O(1) per append). A
// range is then a few points at its ends and at most two blocks a level. Every level is a
// ring over the blocks that can lie wholly among the points kept, so nothing grows with
// the number of appends; the pyramid costs about half the memory of the points.
class RollingSeries {
 public:
  static constexpr int leaf_block = 8;

  // At least one point.
  explicit RollingSeries(int capacity);

  void append(double value);
  void clear();

  int capacity() const { return capacity_; }
  int size() const { return static_cast<int>(std::min<std::int64_t>(appended_, capacity_)); }
  bool empty() const { return appended_ == 0; }
  // i from 0 (the oldest kept) to size() - 1 (the newest).
  double at(int i) const { return values_[slot(first_number() + i)]; }
  double newest() const { return at(size() - 1); }
  // The number of the point at index 0 among all appended since construction or clear().
  std::int64_t first_number() const { return appended_ - size(); }

  // Over the indices first .. end - 1, clipped to the points kept.
  MinMax min_max(int first, int end) const;

 private:
  // Where the point of that number is kept: a compare, not a division, since queries
  // make many of these.
  std::size_t slot(std::int64_t number) const {
    std::int64_t at = next_slot_ - (appended_ - number);
    return static_cast<std::size_t>(at < 0 ? at + capacity_ : at);
  }
  // The rings of the levels have power-of-two sizes for the same reason.
  const MinMax& block(std::size_t level, std::int64_t number) const {
    const std::vector<MinMax>& ring = levels_[level];
    return ring[static_cast<std::size_t>(number) & (ring.size() - 1)];
  }
  void complete_blocks();

  int capacity_;
  std::int64_t appended_ = 0;
  std::int64_t next_slot_ = 0;  // of the next point appended
  std::vector<double> values_;
  std::vector<std::vector<MinMax>> levels_;
};
