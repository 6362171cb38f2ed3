#pragma once
#include <cstdio>
#include <string>

#include "app/monitor/monitor_state.h"
#include "app/monitor/monitor_view.h"

/* The readings of a run */
// The sampler's whole sample, into the next sample of the table; a run takes no more than
// its table holds, a watch drops its oldest sample once its span is full. Returns the
// sample's readings.
std::vector<Reading> take_sample(MonitorState& state);
// The console table of the run's readings so far, as the end of a run prints it; of a
// watch, the most recent readings and the figures of all it took.
void print_run_table(FILE* out, const MonitorState& state);
// Ends the run or watch: console table, summary, "report complete" ("watch stopped").
void finish_sampling(MonitorState& state, const MonitorView& view);
std::string live_progress_text(const MonitorState& state);

/* The run's clock */
// The due time after a watch's reading due at `due` and taken at `now`: on the grid of
// the first due time, past the readings that a stall (a stopped process) missed wholly,
// which are left out rather than taken in a burst.
double next_watch_due(double due, double now, double interval);
// CLOCK_MONOTONIC as seconds (tv_sec + tv_nsec / 1e9); the time base of `next_due`.
double monotonic_seconds();
