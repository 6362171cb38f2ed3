/*
 * Reads a clock that setting the system's time doesn't make jump.
 */
#include "app/monitor/monotonic_clock.h"

#include <time.h>

double monotonic_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
