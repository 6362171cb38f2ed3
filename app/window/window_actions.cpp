#include "app/window/window_actions.h"

#include <poll.h>

#include <algorithm>

#include "app/cli/console_output.h"
#include "app/cli/run_alarms.h"
#include "app/cli/run_prom_file.h"
#include "app/cli/run_recording.h"
#include "app/monitor/monitor_actions.h"
#include "app/monitor/monitor_state.h"
#include "app/monitor/sampling.h"
#include "app/sensors/sensor_files.h"
#include "app/window/monitor_window.h"
#include "app/window/window_view.h"
#include "toolkit/capture/worker_timing.h"

namespace {

const MonitorView& view() {
  static const MonitorView window_view = [] {
    MonitorView view = window_monitor_view();
    view.out = console_stream(view.out);
    view.on_sample = write_sample_files;
    view.on_levels = tell_alarm_command;
    return view;
  }();
  return window_view;
}

}  // namespace

namespace {

// Reads that come back at once are taken in before the window handles its next event, so
// that a run of quick sensors has its first reading (a run without an interval, all of
// them) as the press that started it is handled, with no frame of "finding sensors..."
// between. The wait is the sampler's own for a reading: a slow chip holds the window up
// no longer than it holds a sample, and the run then goes on as its reads come back.
void settle_run() {
  MonitorState& state = monitor_state();
  const double end = monotonic_seconds() + read_wait_s;
  for (;;) {
    const double now = monotonic_seconds();
    if (!run_busy(state) || now >= end) break;
    // Waiting for a due time, not for reads.
    if (state.live && !state.sampler.sample_begun()) break;
    pollfd ready{run_ready_fd(state), POLLIN, 0};
    poll(&ready, 1, poll_timeout_ms(std::min(end, run_wake_time(state, now)) - now));
    live_tick();
  }
  show_finding_sensors(state, view());
}

}  // namespace

void sample_now() {
  if (press_sample_now(monitor_state(), view(), plan_from_entries(), monotonic_seconds(), default_sysfs_root)) {
    settle_run();
  }
}

void live_tick() { live_tick(monitor_state(), view(), monotonic_seconds()); }

void stop_sampling() { stop_sampling(monitor_state(), view()); }

// Example data takes its number of readings from the Count entry.
void show_example_data() { show_example_data(monitor_state(), view(), plan_from_entries()); }

void run_selftest() { run_selftest(view()); }

void end_watch_with_window() {
  // The window's widgets are going: the table alone.
  MonitorView console;
  console.out = console_stream(window_console());
  end_watch(monitor_state(), console);
}

void run_button_action(ButtonAction action) {
  switch (action) {
    case ButtonAction::none:
      return;
    case ButtonAction::sample_now:
      return sample_now();
    case ButtonAction::stop_sampling:
      return stop_sampling();
    case ButtonAction::show_example_data:
      return show_example_data();
    case ButtonAction::run_selftest:
      return run_selftest();
  }
}
