#pragma once
#include <cstdio>
#include <string>

#include "app/monitor/monitor_state.h"
#include "app/monitor/monitor_view.h"

/* The readings of a run */
// Reads every sensor once into the next column of the sample table (a failed read
// repeats the sensor's first reading).
void take_sample(MonitorState& state);
// The console table of the run's readings so far, as the end of a run prints it.
void print_run_table(FILE* out, const MonitorState& state);
// Ends the run: console table, summary, "report complete".
void finish_sampling(MonitorState& state, const MonitorView& view);
std::string live_progress_text(const MonitorState& state);

/* The run's clock */
// CLOCK_MONOTONIC as seconds (tv_sec + tv_nsec / 1e9); the time base of `next_due`.
double monotonic_seconds();
