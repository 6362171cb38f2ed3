#pragma once
#include "app/cli/heatstrip_options.h"

// The whole life of a run without a window, after the options: stop handling and the
// event log (run_logging.h), then run_headless on the monotonic clock, waiting on the
// wake pipe. No X call is made. Returns the exit status.
int run_without_window(const HeatstripOptions& options);

// Sleeps until the monotonic time `deadline` or until the stop-signal handler has run;
// false in the second case.
bool wait_until_or_stopped(double deadline);
