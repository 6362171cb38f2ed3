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
// left out of every minimum and maximum, the line has a gap there, and the legend and the
// read-out show no value for it.

// The newest `capacity` points appended, oldest first. Beside the points, a pyramid of
// block summaries: level k holds the MinMax of each aligned block of leaf_block << k
// points, made once when the block's last point arrives (amortised O(1) per append). A
// range is then a few points at its ends and at most two blocks a level. Every level is a
// ring over the blocks that can lie wholly among the points kept, so nothing grows with
// the number of appends; the pyramid takes half the memory of the points.
class RollingSeries {
 public:
  static constexpr int leaf_shift = 3;
  static constexpr int leaf_block = 1 << leaf_shift;

  // At least one point.
  explicit RollingSeries(int capacity);

  void append(double value);
  void clear();
  // Lets go of all but the newest `count` points, for a chart whose span ends earlier than
  // the ring does (readings from before a pause); the next appends fill the ring again.
  void keep_newest(int count);

  int capacity() const { return capacity_; }
  int size() const {
    return static_cast<int>(appended_ - std::max(oldest_kept_, appended_ - capacity_));
  }
  bool empty() const { return size() == 0; }
  // i from 0 (the oldest kept) to size() - 1 (the newest).
  double at(int i) const { return value(first_number() + i); }
  double newest() const { return at(size() - 1); }
  // The number of the point at index 0 among all appended since construction or clear().
  std::int64_t first_number() const { return appended_ - size(); }

  // Over the indices first .. end - 1, clipped to the points kept.
  MinMax min_max(int first, int end) const;
  // min_max() of each of the consecutive ranges first .. ends[0] - 1, ends[0] ..
  // ends[1] - 1 and so on (ends rising), as a chart's pixel columns split a view.
  std::vector<MinMax> min_max_of_runs(int first, const std::vector<int>& ends) const;

 private:
  // A ring and where its next entry goes.
  template <typename T>
  struct Ring {
    std::vector<T> entries;
    std::int64_t next = 0;

    // Of the entry that many places before the next one: a compare, not a division,
    // since queries look up many of these.
    std::size_t back(std::int64_t places) const {
      const std::int64_t at = next - places;
      return static_cast<std::size_t>(at < 0 ? at + std::int64_t(entries.size()) : at);
    }
    void push(const T& entry) {
      entries[static_cast<std::size_t>(next)] = entry;
      if (++next == std::int64_t(entries.size())) next = 0;
    }
  };

  double value(std::int64_t number) const {
    return values_.entries[values_.back(appended_ - number)];
  }
  // Block `number` of its level, counted from the first point ever appended.
  const MinMax& block(std::size_t level, std::int64_t number) const {
    const Ring<MinMax>& ring = levels_[level];
    const std::int64_t completed = appended_ >> (leaf_shift + level);
    return ring.entries[ring.back(completed - number)];
  }
  void complete_blocks();
  // min_max() over the numbers a .. b - 1 of points kept, with no block above `top_level`.
  MinMax numbered_min_max(std::int64_t a, std::int64_t b, std::size_t top_level) const;
  void prefetch_boundary(std::int64_t number, std::size_t top_level) const;

  int capacity_;
  std::int64_t appended_ = 0;
  std::int64_t oldest_kept_ = 0;  // at least: the ring's own end may be later
  Ring<double> values_;
  std::vector<Ring<MinMax>> levels_;
};
