/*
 * Checks through one table how typed text becomes a reading count and an interval, whatever the
 * text holds.
 */
#include <gtest/gtest.h>

#include "app/monitor/entry_numbers.h"

namespace {

TEST(EntryNumbers, CountAndIntervalTexts) {
  struct Case {
    const char* text;
    int count;
    int interval;
  };
  // Counts clamp to 1..64 and intervals to 0..3600, so "5000" gives 64 and 3600; "12abc" counts as
  // 12, and text without a number gives 5 and 1.
  const Case cases[] = {
      // text      count interval
      {"5", 5, 5},
      {"1", 1, 1},
      {"abc", 5, 1},
      {"", 5, 1},
      {"0", 1, 0},
      {"-3", 1, 0},
      {"-1", 1, 0},
      {"64", 64, 64},
      {"100", 64, 100},
      {"5000", 64, 3600},
      {"3600", 64, 3600},
      {"12abc", 12, 12},
      {"  +7", 7, 7},
      {"99999999999999999999999", 64, 3600},
      {"-99999999999999999999999", 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read_count_entry(c.text), c.count) << "Count '" << c.text << "'";
    EXPECT_EQ(read_interval_entry(c.text), c.interval) << "Interval '" << c.text << "'";
  }
}

}  // namespace
