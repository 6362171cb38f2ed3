#include "app/cli/headless_main.h"

#include <poll.h>

#include <cstdio>

#include "app/monitor/monotonic_clock.h"
#include "app/cli/run_logging.h"
#include "toolkit/capture/stop_signal.h"
#include "toolkit/capture/worker_timing.h"

bool wait_until_or_stopped(double deadline) {
  for (;;) {
    if (stop_requested) return false;
    const double left = deadline - monotonic_seconds();
    if (left <= 0) return true;
    // The pipe is never drained, so once a stop arrived every later poll returns at once.
    // Without a pipe (its creation failed) the signal still ends poll with EINTR when it
    // reaches this thread, and the flag is seen at the deadline at the latest.
    pollfd wake{wake_pipe[0], POLLIN, 0};
    poll(&wake, 1, poll_timeout_ms(left));
  }
}

int run_without_window(const RunOptions& options, const SensorChoice& sensors, const CommonOptions& common) {
  HeadlessRun run;
  run.report = options.json ? HeadlessReport::json : HeadlessReport::console;
  run.samples = options.samples;
  run.every_s = options.every_s;
  run.sensors = sensors;
  start_headless_logging(common);
  return run_headless(run, {monotonic_seconds, wait_until_or_stopped}, stdout, stderr);
}
