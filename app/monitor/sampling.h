#pragma once
#include <cstdio>
#include <string>

#include "app/monitor/monitor_state.h"
#include "app/monitor/monitor_view.h"

/* The readings of a run */
// Reads every slot once (a failed read repeats the slot's first reading).
void take_sample(MonitorState& state);
// The console table of the run's first `readings` readings, as the end of a run prints it.
void print_run_table(FILE* out, const MonitorState& state, int readings);
// Ends the run: console table, zones and summary, "report complete".
void finish_sampling(MonitorState& state, const MonitorView& view);
std::string live_progress_text(const MonitorState& state);
