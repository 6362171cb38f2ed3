/*
 * Splits the time left into whole seconds and microseconds: 2.25 seconds gives {2, 250000}.
 */
#include "app/window/loop_timeout.h"

LoopTimeout loop_timeout(bool live, double next_due, double now) {
  if (!live) return {1, 0};
  double remaining = next_due - now;
  // The negated test also catches NaN before the casts.
  if (!(remaining > 0)) return {0, 0};
  long seconds = static_cast<long>(remaining);
  long microseconds = static_cast<long>((remaining - static_cast<double>(seconds)) * 1e6);
  return {seconds, microseconds};
}
