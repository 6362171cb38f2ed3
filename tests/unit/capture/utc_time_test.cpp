/*
 * Checks the UTC text forms against fixed times on both sides of the epoch, and the wall clock
 * against time().
 */
#include <gtest/gtest.h>

#include "toolkit/capture/utc_time.h"

namespace {

TEST(UtcTime, MillisecondsAfterTheSecond) {
  EXPECT_EQ(utc_milliseconds_text(0), "1970-01-01T00:00:00.000Z");
  EXPECT_EQ(utc_milliseconds_text(1772366405123), "2026-03-01T12:00:05.123Z");
  EXPECT_EQ(utc_milliseconds_text(1772366405999), "2026-03-01T12:00:05.999Z");
  EXPECT_EQ(utc_milliseconds_text(-1), "1969-12-31T23:59:59.999Z") << "before the epoch the millisecond counts up";
  EXPECT_EQ(utc_seconds_text(1772366405), "2026-03-01T12:00:05Z");
}

TEST(UtcTime, TheWallClockIsNowInMilliseconds) {
  // time() drops the fraction of the second, so now may lie up to a second later even without
  // delay.
  const std::int64_t before = std::int64_t(std::time(nullptr)) * 1000;
  const std::int64_t now = wall_clock_ms();
  EXPECT_GE(now, before);
  EXPECT_LT(now, before + 2000);
}

}  // namespace
