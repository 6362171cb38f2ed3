#include <gtest/gtest.h>

#include "app/monitor/run_plan.h"

namespace {

TEST(RunPlan, FromCountAndIntervalTexts) {
  struct Case {
    const char* text;
    int count;
    int interval;
  };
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
    const RunPlan plan = plan_from_entry_texts(c.text, c.text);
    EXPECT_EQ(plan.samples, c.count) << "Count '" << c.text << "'";
    EXPECT_EQ(plan.interval_s, c.interval) << "Interval '" << c.text << "'";
  }
}

}  // namespace
