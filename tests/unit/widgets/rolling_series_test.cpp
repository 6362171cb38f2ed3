#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <deque>
#include <limits>
#include <random>
#include <vector>

#include "toolkit/widgets/rolling_series.h"

namespace {

const double missing = std::numeric_limits<double>::quiet_NaN();

MinMax brute_min_max(const std::deque<double>& kept, int first, int end) {
  MinMax range;
  for (int i = std::max(first, 0); i < std::min(end, int(kept.size())); ++i) {
    if (!std::isnan(kept[size_t(i)])) range.add(kept[size_t(i)]);
  }
  return range;
}

// Random readings, now and then a missing one, appended past the capacity several times
// over, and now and then all but the newest few let go (as a chart does after a pause);
// after each batch every kind of range is checked against a plain scan of the points
// kept: short ones inside a leaf block, ones across block and ring boundaries, the whole
// series and ranges that reach past either end.
TEST(RollingSeries, RangesMatchAPlainScanWhileTheRingScrolls) {
  struct Case {
    int capacity;
    int appends;
  };
  const Case cases[] = {
      {1, 5}, {7, 30}, {8, 8}, {9, 100}, {100, 37}, {100, 1000}, {1000, 5000}, {1024, 5000}, {4099, 20000},
  };
  std::mt19937 random(20240601);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity << ", appends " << c.appends);
    RollingSeries series(c.capacity);
    std::deque<double> kept;
    std::uniform_real_distribution<double> reading(20, 90);
    for (int n = 0; n < c.appends; ++n) {
      const double v = random() % 50 == 0 ? missing : reading(random);
      series.append(v);
      kept.push_back(v);
      if (int(kept.size()) > c.capacity) kept.pop_front();
      if (random() % 211 == 0) {
        const int newest = int(random() % (kept.size() + 3));
        series.keep_newest(newest);
        while (int(kept.size()) > newest) kept.pop_front();
      }
      if (n % 97 != 0 && n != c.appends - 1) continue;

      ASSERT_EQ(series.size(), int(kept.size()));
      ASSERT_EQ(series.first_number(), n + 1 - int(kept.size()));
      const int size = series.size();
      for (int i = 0; i < size; i += std::max(1, size / 13)) {
        ASSERT_TRUE(series.at(i) == kept[size_t(i)] || std::isnan(kept[size_t(i)])) << i;
      }
      std::uniform_int_distribution<int> index(-3, size + 3);
      for (int q = 0; q < 60; ++q) {
        int first = index(random);
        int end = q % 3 == 0 ? first + int(random() % 12) : index(random);
        if (q == 0) first = 0, end = size;
        const MinMax want = brute_min_max(kept, first, end);
        const MinMax got = series.min_max(first, end);
        ASSERT_EQ(got.empty(), want.empty()) << first << ".." << end;
        if (want.empty()) continue;
        ASSERT_EQ(got.min, want.min) << first << ".." << end;
        ASSERT_EQ(got.max, want.max) << first << ".." << end;
      }
    }
  }
}

// A chart asks for the columns of a view at once: consecutive ranges of uneven widths
// (as pixel columns split a view whose points do not divide evenly), narrow and wide
// enough to be swept at a higher level, over a ring that has scrolled and has runs of
// missing points. Each must be what a plain scan of its points gives.
TEST(RollingSeries, ConsecutiveRangesMatchAPlainScanEach) {
  struct Case {
    int capacity;
    int appends;
    int first;
    int mean_width;  // the ranges' widths vary from 1 to twice this
  };
  const Case cases[] = {
      {5, 3, 0, 1},           {100, 250, 0, 3},      {1000, 1000, 7, 9},
      {4099, 20000, 13, 101}, {20000, 26000, -5, 23}, {86400, 100000, 311, 257},
      {86400, 86400, 0, 1500},
  };
  std::mt19937 random(31);
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "capacity " << c.capacity << ", appends " << c.appends
                                      << ", width " << c.mean_width);
    RollingSeries series(c.capacity);
    std::deque<double> kept;
    std::uniform_real_distribution<double> reading(20, 90);
    int gap = 0;
    for (int n = 0; n < c.appends; ++n) {
      if (random() % 3000 == 0) gap = int(random() % 40);
      const double v = gap > 0 ? (--gap, missing) : reading(random);
      series.append(v);
      kept.push_back(v);
      if (int(kept.size()) > c.capacity) kept.pop_front();
    }
    std::vector<int> ends;
    for (int end = c.first; end < series.size() + 2 * c.mean_width;)
      ends.push_back(end += 1 + int(random() % (2 * c.mean_width)));
    const std::vector<MinMax> runs = series.min_max_of_runs(c.first, ends);
    ASSERT_EQ(runs.size(), ends.size());
    int first = c.first;
    for (size_t k = 0; k < ends.size(); first = ends[k++]) {
      const MinMax want = brute_min_max(kept, first, ends[k]);
      ASSERT_EQ(runs[k].empty(), want.empty()) << first << ".." << ends[k];
      if (want.empty()) continue;
      ASSERT_EQ(runs[k].min, want.min) << first << ".." << ends[k];
      ASSERT_EQ(runs[k].max, want.max) << first << ".." << ends[k];
    }
  }
}

TEST(RollingSeries, KeepingTheNewestThenFillingTheRingAgain) {
  RollingSeries series(8);
  for (int v = 1; v <= 20; ++v) series.append(v);  // keeps 13 .. 20
  series.keep_newest(3);
  EXPECT_EQ(series.size(), 3);
  EXPECT_EQ(series.first_number(), 17);
  EXPECT_EQ(series.at(0), 18);
  EXPECT_EQ(series.min_max(-5, 50).min, 18) << "nothing older than the points kept";
  series.keep_newest(5);
  EXPECT_EQ(series.size(), 3) << "what was let go stays gone";
  for (int v = 21; v <= 25; ++v) series.append(v);
  EXPECT_EQ(series.size(), 8) << "full again";
  EXPECT_EQ(series.at(0), 18);
  EXPECT_EQ(series.min_max(0, 8).min, 18);
  series.append(26);
  EXPECT_EQ(series.at(0), 19) << "and scrolling as before";
  series.keep_newest(0);
  EXPECT_TRUE(series.empty());
  EXPECT_TRUE(series.min_max(0, 8).empty());
}

TEST(RollingSeries, MissingPointsAreLeftOutAndClearStartsAgain) {
  RollingSeries series(16);
  for (double v : {missing, missing, 41.5, missing, 39.0}) series.append(v);
  EXPECT_TRUE(series.min_max(0, 2).empty()) << "only missing points";
  const MinMax all = series.min_max(0, 5);
  EXPECT_EQ(all.min, 39.0);
  EXPECT_EQ(all.max, 41.5);
  EXPECT_EQ(series.newest(), 39.0);

  series.clear();
  EXPECT_TRUE(series.empty());
  EXPECT_EQ(series.size(), 0);
  EXPECT_TRUE(series.min_max(0, 16).empty());
  series.append(50);
  EXPECT_EQ(series.first_number(), 0);
  EXPECT_EQ(series.min_max(0, 1).max, 50);
}

}  // namespace
