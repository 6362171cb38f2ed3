/*
 * Checks how long the event loop may sleep, as seconds and microseconds: one second when idle,
 * otherwise the time left until the next reading, and zero once that is due.
 */
#include <gtest/gtest.h>

#include "app/window/loop_timeout.h"

namespace {

struct TimeoutCase {
  const char* what;
  bool live;
  double next_due;
  double now;
  long seconds;
  long microseconds;
};

TEST(LoopTimeout, WaitsUntilTheNextReadingOrOneSecond) {
  const TimeoutCase cases[] = {
      {"idle waits one second", false, 0, 100, 1, 0},
      {"idle ignores a past due time", false, 50, 100, 1, 0},
      {"live waits the time left", true, 101.25, 100, 1, 250000},
      {"fraction truncated to microseconds", true, 100.0000019, 100, 0, 1},
      {"due now", true, 100, 100, 0, 0},
      {"overdue does not wait", true, 99, 100, 0, 0},
      {"long interval", true, 3700.5, 100, 3600, 500000},
  };
  for (const TimeoutCase& c : cases) {
    LoopTimeout t = loop_timeout(c.live, c.next_due, c.now);
    EXPECT_EQ(t.seconds, c.seconds) << c.what;
    // Subtracting doubles such as 100.0000019 - 100 is inexact, so truncation may land one
    // microsecond off.
    EXPECT_NEAR(t.microseconds, c.microseconds, 1) << c.what;
  }
}

}  // namespace
