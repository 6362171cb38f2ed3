#pragma once
#include "app/cli/headless_run.h"
#include "app/cli/run_options.h"
#include "app/sensors/sensor_choice.h"

struct CommonOptions;

// The whole life of a run without a window, after the options: stop handling and the
// event log (run_logging.h), then run_headless on the monotonic clock, waiting on the
// wake pipe. No X call is made. Returns the exit status.
int run_without_window(const RunOptions& options, const SensorChoice& sensors, const CommonOptions& common);

// Sleeps until the monotonic time `deadline` or until the stop-signal handler has run;
// false in the second case.
bool wait_until_or_stopped(double deadline);
