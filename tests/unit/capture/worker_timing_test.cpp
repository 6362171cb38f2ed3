/*
 * Checks the timing arithmetic behind a worker that writes rows at an interval and takes one
 * screenshot after a settling time. Some tests feed single moments to plan_worker_turn and its
 * helpers; others go through run_worker, which repeats turns on a simulated clock, carrying the
 * returned next into the following turn and moving the clock by the rounded poll time-out. No real
 * time passes, so the outcome doesn't depend on machine load.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "toolkit/capture/worker_timing.h"

namespace {

// What the worker would do over a run on a fake clock whose waits end when poll's
// time-out does.
struct Timeline {
  std::vector<double> rows;
  double capture_at = -1;
};

Timeline run_worker(const WorkerSchedule& schedule, double until) {
  Timeline timeline;
  double now = 0;
  double next = 0;
  // With logging on, the row at 0 is recorded here, before the first turn, so the planner's first
  // due time is one interval in.
  if (schedule.logging) {
    timeline.rows.push_back(0);
    next = schedule.interval;
  }
  // The turn limit ends a run whose waits stop moving the clock.
  for (int turns = 0; turns < 10000 && now <= until; ++turns) {
    double elapsed = elapsed_seconds(static_cast<std::int64_t>(now * 1e9));
    WorkerTurn turn = plan_worker_turn(schedule, elapsed, next);
    if (turn.capture) {
      timeline.capture_at = elapsed;
      break;
    }
    if (turn.write_row) timeline.rows.push_back(elapsed);
    next = turn.next;
    if (turn.wait > 0) now += poll_timeout_ms(turn.wait) / 1000.0;
  }
  return timeline;
}

void expect_rows_at(const Timeline& timeline, const std::vector<double>& due) {
  // A size mismatch has to return here, since the loop indexes rows by the length of due.
  ASSERT_EQ(timeline.rows.size(), due.size());
  for (std::size_t i = 0; i < due.size(); ++i) {
    EXPECT_GE(timeline.rows[i], due[i]) << "row " << i;
    EXPECT_LT(timeline.rows[i], due[i] + 0.01) << "row " << i;
  }
}

TEST(WorkerTiming, RowsFollowTheIntervalWithoutDrifting) {
  WorkerSchedule every_five{false, true, 5.0};
  expect_rows_at(run_worker(every_five, 12.0), {0, 5, 10});

  WorkerSchedule every_half{false, true, 0.5};
  Timeline half = run_worker(every_half, 100.2);
  // Rows at 0, 0.5 and so on up to 100 make 201. Were the extra poll millisecond to add up, 200
  // waits would push the last row to about 100.2.
  ASSERT_EQ(half.rows.size(), 201u);
  EXPECT_LT(half.rows.back(), 100.01);
}

TEST(WorkerTiming, ScreenshotComesAfterSettlingAndRowsBefore) {
  struct Case {
    const char* name;
    WorkerSchedule schedule;
    std::vector<double> rows;
  };
  // A row due at 1 s precedes the capture at 2 s; the one due at 2 s is left out because the run
  // ends with the capture.
  const std::vector<Case> cases = {
      {"screenshot alone", {true, false, 5.0}, {}},
      {"screenshot with rows each second", {true, true, 1.0}, {0, 1}},
      {"screenshot with rows each 5 s", {true, true, 5.0}, {0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Timeline timeline = run_worker(c.schedule, 10.0);
    expect_rows_at(timeline, c.rows);
    EXPECT_GE(timeline.capture_at, settle_seconds);
    EXPECT_LT(timeline.capture_at, settle_seconds + 0.01);
  }
}

TEST(WorkerTiming, ALateRowIsFollowedOneIntervalLaterNotByABurst) {
  WorkerSchedule schedule{false, true, 5.0};
  // Due at 10, written at 17.3 after a suspend: the row due at 15 is skipped.
  WorkerTurn late = plan_worker_turn(schedule, 17.3, 10.0);
  EXPECT_TRUE(late.write_row);
  EXPECT_DOUBLE_EQ(late.next, 22.3);
  EXPECT_DOUBLE_EQ(late.wait, 5.0);

  WorkerTurn after = plan_worker_turn(schedule, 17.4, late.next);
  EXPECT_FALSE(after.write_row);

  struct Due {
    double next, elapsed, expected;
  };
  // From 10 the next due time is 15 if that is still ahead. At exactly 15 it isn't, so the
  // interval counts from the write: 15 + 5 = 20.
  const std::vector<Due> dues = {{10, 10.001, 15}, {10, 14.9, 15}, {10, 15, 20}, {10, 31, 36}};
  for (const Due& d : dues)
    EXPECT_DOUBLE_EQ(next_row_due(d.next, d.elapsed, 5.0), d.expected)
        << "due " << d.next << ", written at " << d.elapsed;
}

TEST(WorkerTiming, WaitsForWhicheverComesFirst) {
  struct Case {
    const char* name;
    WorkerSchedule schedule;
    double elapsed, next, wait;
  };
  // Settling ends at 2 s, which both 0.5 + 1.5 and 0.25 + 1.75 reach.
  const std::vector<Case> cases = {
      {"nothing to do", {false, false, 5.0}, 0.0, 0.0, idle_wait_seconds},
      {"rows only", {false, true, 5.0}, 1.25, 5.0, 3.75},
      {"screenshot only", {true, false, 5.0}, 0.5, 0.0, 1.5},
      {"row due before the screenshot", {true, true, 1.0}, 0.25, 1.0, 0.75},
      {"screenshot before the next row", {true, true, 5.0}, 0.25, 5.0, 1.75},
  };
  for (const Case& c : cases) {
    WorkerTurn turn = plan_worker_turn(c.schedule, c.elapsed, c.next);
    EXPECT_FALSE(turn.capture) << c.name;
    EXPECT_FALSE(turn.write_row) << c.name;
    EXPECT_DOUBLE_EQ(turn.wait, c.wait) << c.name;
  }
}

TEST(WorkerTiming, PollTimeoutRoundsUpAndFitsAnInt) {
  struct Case {
    double left;
    int ms;
  };
  // Short waits become whole milliseconds plus one: 1.0 s gives 1001, so poll ends just past the
  // due time and a tiny wait doesn't turn into 0.
  for (const Case& c : std::vector<Case>{{0.0004, 1},
                                         {0.2999, 300},
                                         {1.0, 1001},
                                         {3600.0, 3600001},
                                         {2147483.0, 2147483001},
                                         {2147483.5, INT_MAX},
                                         {1e12, INT_MAX}})
    EXPECT_EQ(poll_timeout_ms(c.left), c.ms) << c.left << " s";
}

TEST(WorkerTiming, ElapsedTimeIsCutToWholeMilliseconds) {
  EXPECT_DOUBLE_EQ(elapsed_seconds(1999999999), 1.999);
  EXPECT_DOUBLE_EQ(elapsed_seconds(2000000000), 2.0);
  EXPECT_DOUBLE_EQ(elapsed_seconds(999999), 0.0);
}

}  // namespace
