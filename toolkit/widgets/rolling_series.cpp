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
  MinMax range;
  first = std::max(first, 0);
  end = std::min(end, size());
  if (first >= end) return range;
  std::int64_t a = first_number() + first;
  std::int64_t b = first_number() + end;
  while (a < b && a % leaf_block != 0) range.add(value(a++));
  while (b > a && b % leaf_block != 0) range.add(value(--b));
  // What is left is whole leaf blocks: take a level's odd block at either end, then go up.
  std::int64_t qa = a / leaf_block;
  std::int64_t qb = b / leaf_block;
  for (std::size_t level = 0; qa < qb; ++level) {
    if (level + 1 >= levels_.size()) {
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
