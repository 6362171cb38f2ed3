#pragma once
#include <cstdint>

// The capture worker's timing decisions, apart from any clock so that they can be tried
// with made-up times. All times are seconds since the worker started.

// What the worker does: photograph the window once it has settled, write log rows.
struct WorkerSchedule {
  bool screenshot = false;
  bool logging = false;
  double interval = 5.0;
};

// One turn of the worker's loop, decided from the elapsed time and the next row's due time.
struct WorkerTurn {
  bool capture = false;    // take the screenshot now (the worker then ends)
  bool write_row = false;  // write a sample row now
  double next = 0;         // when the row after that is due
  double wait = 0;         // how long to sleep before the next turn
};

constexpr double settle_seconds = 2.0;
constexpr double idle_wait_seconds = 3600.0;

/* Decisions */
// Elapsed time as the worker sees it: whole milliseconds.
double elapsed_seconds(std::int64_t elapsed_nanoseconds);
// Due time of the row after one written at elapsed. Rows missed while the process was
// held up (a suspend) are skipped, not written in a burst.
double next_row_due(double next, double elapsed, double interval);
WorkerTurn plan_worker_turn(const WorkerSchedule& schedule, double elapsed, double next);
// poll's time-out for the time left, rounded up so that the wait does not end early.
int poll_timeout_ms(double time_left);
