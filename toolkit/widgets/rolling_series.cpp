#include "toolkit/widgets/rolling_series.h"

RollingSeries::RollingSeries(int capacity) : capacity_(std::max(capacity, 1)) {
  values_.entries.resize(static_cast<std::size_t>(capacity_));
  // A level exists while one of its blocks fits among the points kept; its ring holds
  // every block that can lie wholly among them.
  for (std::int64_t block_size = leaf_block; block_size <= capacity_; block_size *= 2) {
    levels_.emplace_back();
    levels_.back().entries.resize(static_cast<std::size_t>(capacity_ / block_size));
  }
}

void RollingSeries::clear() {
  appended_ = 0;
  oldest_kept_ = 0;
  values_.next = 0;
  for (Ring<MinMax>& ring : levels_) ring.next = 0;
}

// The blocks of the pyramid stay: a range asks only for blocks among the points kept.
void RollingSeries::keep_newest(int count) {
  oldest_kept_ = std::max(oldest_kept_, appended_ - std::max<std::int64_t>(count, 0));
}

void RollingSeries::append(double value) {
  values_.push(value);
  ++appended_;
  complete_blocks();
}

// The blocks that the point just appended completes, from the smallest up.
void RollingSeries::complete_blocks() {
  for (std::size_t level = 0; level < levels_.size(); ++level) {
    const std::int64_t block_size = std::int64_t{leaf_block} << level;
    if ((appended_ & (block_size - 1)) != 0) return;
    MinMax summary;
    if (level == 0) {
      for (std::int64_t n = appended_ - block_size; n < appended_; ++n) summary.add(value(n));
    } else {
      // The two halves, the newest blocks of the level below.
      const std::int64_t number = appended_ / block_size - 1;
      summary = block(level - 1, 2 * number);
      summary.add(block(level - 1, 2 * number + 1));
    }
    levels_[level].push(summary);
  }
}

MinMax RollingSeries::min_max(int first, int end) const {
  first = std::max(first, 0);
  end = std::min(end, size());
  if (first >= end) return {};
  return numbered_min_max(first_number() + first, first_number() + end, levels_.size() - 1);
}

MinMax RollingSeries::numbered_min_max(std::int64_t a, std::int64_t b,
                                       std::size_t top_level) const {
  MinMax range;
  while (a < b && a % leaf_block != 0) range.add(value(a++));
  while (b > a && b % leaf_block != 0) range.add(value(--b));
  // What is left is whole leaf blocks: take a level's odd block at either end, then go up.
  std::int64_t qa = a / leaf_block;
  std::int64_t qb = b / leaf_block;
  for (std::size_t level = 0; qa < qb; ++level) {
    if (level >= top_level) {
      for (; qa < qb; ++qa) range.add(block(level, qa));
      break;
    }
    if (qa & 1) range.add(block(level, qa++));
    if (qb & 1) range.add(block(level, --qb));
    qa /= 2;
    qb /= 2;
  }
  return range;
}

// A column's range ends inside a leaf block and, above it, inside a block of each level up
// to the top one: asked for early, those are in the cache by the time the sweep reaches
// them, instead of one wait for memory after another.
void RollingSeries::prefetch_boundary(std::int64_t number, std::size_t top_level) const {
  const std::int64_t leaf_first = number & ~std::int64_t{leaf_block - 1};
  const std::int64_t leaf_last = std::min(leaf_first + leaf_block, appended_) - 1;
  for (std::int64_t n : {leaf_first, leaf_last})
    __builtin_prefetch(&values_.entries[values_.back(appended_ - n)]);
  for (std::size_t level = 0; level < top_level; ++level) {
    const std::int64_t q = number >> (leaf_shift + level);
    if (q >= appended_ >> (leaf_shift + level)) break;
    __builtin_prefetch(&block(level, q));
  }
}

// One pass from left to right. Each range's middle is swept in memory order at the lowest
// level of which a range holds fewer than eight blocks; only its ends go down the levels. The ranges
// that far ahead are prefetched meanwhile: over a day of points the series is larger than
// the cache, and a chart asks for 850 columns a line.
std::vector<MinMax> RollingSeries::min_max_of_runs(int first, const std::vector<int>& ends) const {
  std::vector<MinMax> runs(ends.size());
  if (ends.empty() || empty()) return runs;
  auto number_of = [&](int index) { return first_number() + std::clamp(index, 0, size()); };
  const std::int64_t mean_width =
      (number_of(ends.back()) - number_of(first)) / std::int64_t(ends.size());
  std::size_t top_level = 0;
  auto holds_eight = [&](std::size_t level) {
    return (std::int64_t{leaf_block} << (level + 3)) <= mean_width;
  };
  while (top_level + 1 < levels_.size() && holds_eight(top_level)) ++top_level;
  constexpr std::size_t ahead = 8;
  std::int64_t a = number_of(first);
  for (std::size_t k = 0; k < ends.size(); ++k) {
    if (k + ahead < ends.size()) prefetch_boundary(number_of(ends[k + ahead]), top_level);
    const std::int64_t b = std::max(a, number_of(ends[k]));
    if (a < b) runs[k] = numbered_min_max(a, b, top_level);
    a = b;
  }
  return runs;
}
