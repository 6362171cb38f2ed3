/*
 * Checks how a run's sample count, interval and watch follow from two entry texts, and how many
 * samples a watch keeps. plan_from_entry_texts reports no errors: a number out of range is clamped
 * and a text without a number gives the default, so the caller gets a plan it can run either way.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "app/monitor/run_plan.h"

namespace {

TEST(RunPlan, FromCountAndIntervalTexts) {
  struct Case {
    const char* text;
    int count;
    int interval;
  };
  // The leading number counts and the rest is ignored, so 12abc is 12. Counts are clamped to 1..64
  // and intervals to 0..3600, so 5000 gives 64 and 3600; a number too large to hold ends at the
  // limit on its own side.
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

namespace {

// The command line decides whether the window watches; a watch never runs at Interval 0.
TEST(RunPlan, AWatchFromTheEntriesKeepsItsSpanAndAPause) {
  RunPlan command_line;
  command_line.watch = true;
  command_line.span_s = 7200;
  // A watch raises the lowest interval to 1, so 0 and -5 both give 1 where a plain run gives 0.
  const std::vector<std::pair<const char*, int>> intervals = {{"0", 1}, {"-5", 1}, {"", 1}, {"7", 7}, {"9999", 3600}};
  for (const auto& [text, interval] : intervals) {
    const RunPlan plan = plan_from_entry_texts("12", text, command_line);
    EXPECT_TRUE(plan.watch);
    EXPECT_EQ(plan.span_s, 7200);
    EXPECT_EQ(plan.samples, 12);
    EXPECT_EQ(plan.interval_s, interval) << "Interval '" << text << "'";
  }
}

TEST(RunPlan, AWatchKeepsTheReadingsOfItsSpanBothEndsIncluded) {
  // The count is the span divided by the interval, rounded down, plus one for the reading at the
  // start: every 3 s over 10 s reads at 0, 3, 6 and 9, which is 4. An interval longer than the
  // span still keeps one.
  const std::vector<std::vector<int>> cases = {
      // interval, span, samples
      {1, 600, 601}, {1, 10, 11}, {3, 10, 4}, {5, 86400, 17281}, {3600, 10, 1}, {1, 86400, 86401},
  };
  for (const std::vector<int>& c : cases) {
    RunPlan plan;
    plan.watch = true;
    plan.interval_s = c[0];
    plan.span_s = c[1];
    EXPECT_EQ(samples_in_span(plan), c[2]) << c[0] << " s over " << c[1] << " s";
  }
}

}  // namespace
