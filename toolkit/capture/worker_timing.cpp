/*
 * Decides what the capture worker does in a turn and how long it sleeps after it, as pure
 * arithmetic on the times passed in.
 */
#include "toolkit/capture/worker_timing.h"

#include <climits>

namespace {

// Longer waits do not fit poll's int milliseconds.
constexpr double longest_poll_seconds = 2147483.0;

// With a screenshot pending at 0 s and a row due at 5 s, the wait is 2 s: the earlier event wins.
double choose_wait(const WorkerSchedule& schedule, double elapsed, double next) {
  if (schedule.screenshot) {
    if (schedule.logging && next < settle_seconds) return next - elapsed;
    return settle_seconds - elapsed;
  }
  if (schedule.logging) return next - elapsed;
  return idle_wait_seconds;
}

}  // namespace

double elapsed_seconds(std::int64_t elapsed_nanoseconds) {
  return static_cast<double>(elapsed_nanoseconds / 1000000) / 1000.0;
}

double next_row_due(double next, double elapsed, double interval) {
  next += interval;
  // With a row due at 10, interval 5 and 23 elapsed, 15 is already past, so the next is 28.
  if (elapsed >= next) next = elapsed + interval;
  return next;
}

WorkerTurn plan_worker_turn(const WorkerSchedule& schedule, double elapsed, double next) {
  WorkerTurn turn;
  turn.next = next;
  // The screenshot goes before a row due in the same turn.
  if (schedule.screenshot && elapsed >= settle_seconds) {
    turn.capture = true;
    return turn;
  }
  if (schedule.logging && elapsed >= next) {
    turn.write_row = true;
    turn.next = next_row_due(next, elapsed, schedule.interval);
  }
  turn.wait = choose_wait(schedule, elapsed, turn.next);
  return turn;
}

int poll_timeout_ms(double time_left) {
  if (time_left > longest_poll_seconds) return INT_MAX;
  return static_cast<int>(time_left * 1000.0) + 1;
}
