#include "app/cli/headless_run.h"

#include <poll.h>
#include <unistd.h>

#include "app/cli/console_output.h"
#include "app/cli/run_logging.h"
#include "app/monitor/json_report.h"
#include "app/monitor/monitor_actions.h"
#include "app/monitor/monitor_state.h"
#include "app/monitor/sampling.h"
#include "toolkit/capture/stop_signal.h"
#include "toolkit/capture/worker_timing.h"

namespace {

// Returns false when a stop ended the run before its last reading.
bool run_to_the_end(MonitorState& state, const MonitorView& view, const HeadlessClock& clock) {
  while (state.live) {
    if (!clock.wait_until(state.next_due)) return false;
    live_tick(state, view, clock.now());
  }
  return true;
}

void report_stop(MonitorState& state, const HeadlessRun& run, FILE* out, FILE* err) {
  MonitorView stop_view;
  if (run.report == HeadlessReport::console) {
    print_run_table(out, state);
    stop_view.out = out;
  } else {
    stop_view.out = err;
  }
  stop_sampling(state, stop_view);
}

// Sleeps until the monotonic time `deadline` or until the stop-signal handler has run;
// false in the second case.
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

}  // namespace

int run_headless(const HeadlessRun& run, const HeadlessClock& clock, FILE* out, FILE* err) {
  MonitorState state;
  state.sensor_choice = run.sensors;
  MonitorView view;
  view.out = run.report == HeadlessReport::console ? out : nullptr;
  sample_now(state, view, run.plan, clock.now(), run.sysfs_root);
  if (!run_to_the_end(state, view, clock)) report_stop(state, run, out, err);
  if (run.report == HeadlessReport::json) {
    // As with a stop, standard output keeps only the document.
    if (state.sensors.empty() && state.sensors_hidden > 0) {
      std::fputs((all_hidden_line(state.sensors_hidden) + "\n").c_str(), err);
    }
    std::fputs(json_report_text(state).c_str(), out);
  }
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fputs("heatstrip: cannot write the report to standard output\n", err);
    return 1;
  }
  return 0;
}

int run_without_window(const HeatstripOptions& options, const CommonOptions& common) {
  HeadlessRun run;
  run.report = options.json ? HeadlessReport::json : HeadlessReport::console;
  run.plan = options.plan;
  run.sensors = options.sensors;
  start_headless_logging(common);
  // The report is the run's whole purpose, so it waits for its reader, but a stop signal
  // must still end the run when the reader never comes.
  FILE* out = open_stoppable_output(STDOUT_FILENO);
  const int status = run_headless(run, {monotonic_seconds, wait_until_or_stopped}, out ? out : stdout, stderr);
  if (out) std::fclose(out);
  return status;
}
