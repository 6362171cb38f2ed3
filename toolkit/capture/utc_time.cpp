/*
 * Formats moments as UTC text through one strftime helper, and reads the wall clock in the
 * millisecond unit the longer format takes.
 */
#include "toolkit/capture/utc_time.h"

#include <time.h>

#include <cstdio>

namespace {

std::string utc_text(std::time_t when, const char* format) {
  std::tm utc{};
  gmtime_r(&when, &utc);
  char buffer[32];
  std::strftime(buffer, sizeof buffer, format, &utc);
  return buffer;
}

}  // namespace

std::string utc_seconds_text(std::time_t when) { return utc_text(when, "%Y-%m-%dT%H:%M:%SZ"); }

std::string utc_milliseconds_text(std::int64_t when_ms) {
  // Floor division, so that a moment before the epoch keeps its milliseconds positive.
  std::int64_t seconds = when_ms / 1000;
  std::int64_t millis = when_ms % 1000;
  // For -1 the division gives second 0 and remainder -1, which become second -1 and 999:
  // 1969-12-31T23:59:59.999Z.
  if (millis < 0) {
    millis += 1000;
    seconds -= 1;
  }
  char millis_text[8];
  std::snprintf(millis_text, sizeof millis_text, ".%03dZ", int(millis));
  return utc_text(std::time_t(seconds), "%Y-%m-%dT%H:%M:%S") + millis_text;
}

std::int64_t wall_clock_ms() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}
