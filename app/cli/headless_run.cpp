#include "app/cli/headless_run.h"

#include <poll.h>
#include <unistd.h>

#include <cmath>

#include "app/cli/console_output.h"
#include "app/cli/run_alarms.h"
#include "app/cli/run_logging.h"
#include "app/cli/run_prom_file.h"
#include "app/cli/run_recording.h"
#include "app/monitor/check_report.h"
#include "app/monitor/json_report.h"
#include "app/monitor/monitor_actions.h"
#include "app/monitor/monitor_state.h"
#include "app/monitor/sampling.h"
#include "app/sensors/reader_pool.h"
#include "toolkit/capture/stop_signal.h"
#include "toolkit/capture/worker_timing.h"

namespace {

// What `watch` does to a terminal: the cursor to the top left, the screen cleared.
constexpr char clear_screen[] = "\033[H\033[2J";

bool written(FILE* out) { return std::fflush(out) == 0 && !std::ferror(out); }

// Returns false when a stop ended the run before its last reading. A watch ends at the
// first stop, or as soon as its output cannot be written.
bool run_to_the_end(MonitorState& state, const MonitorView& view, const HeadlessClock& clock, const bool& failed) {
  while (run_busy(state) && !failed) {
    if (!clock.wait_until(run_wake_time(state, clock.now()), run_ready_fd(state))) return false;
    live_tick(state, view, clock.now());
  }
  return true;
}

// The newest real temperature of a sensor in the samples kept: an unconnected input's
// value is none, nor is a failed read.
std::optional<double> last_ok_reading(const SampleTable& table, size_t sensor) {
  for (int k = samples_kept(table) - 1; k >= 0; --k) {
    if (const std::optional<double> ok = ok_celsius(reading_at(table, k, int(sensor)))) return ok;
  }
  return std::nullopt;
}

std::vector<CheckedSensor> checked_sensors(const MonitorState& state) {
  std::vector<CheckedSensor> checked;
  for (size_t i = 0; i < state.sensors.size(); ++i) {
    CheckedSensor sensor{state.sensors[i].name, last_ok_reading(state.samples, i), {}, {}, level_at(state.levels, i)};
    const SensorLimits& limits = state.levels.limits[i];
    if (std::optional<Limit> high = level_limit(limits, SensorLevel::high)) sensor.high = high->celsius;
    if (std::optional<Limit> crit = level_limit(limits, SensorLevel::crit)) sensor.crit = crit->celsius;
    checked.push_back(std::move(sensor));
  }
  return checked;
}

int write_check_line(const MonitorState& state, const HeadlessRun& run, FILE* out) {
  const CheckReport report = check_report(checked_sensors(state), run.unit);
  std::fputs((report.line + "\n").c_str(), out);
  return written(out) ? int(report.status) : int(CheckStatus::unknown);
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

// What a watch writes after each sample: a JSON line, or on a terminal the table so far.
void tell_watch_sample(const MonitorState& state, const HeadlessRun& run, FILE* out, bool& failed) {
  if (run.report == HeadlessReport::json) {
    std::fputs(json_line_text(state).c_str(), out);
  } else if (run.terminal) {
    std::fputs(clear_screen, out);
    std::fputs((live_progress_text(state) + "\n").c_str(), out);
    print_run_table(out, state);
  } else {
    return;
  }
  if (!written(out)) failed = true;
}

void end_watch_report(MonitorState& state, const HeadlessRun& run, FILE* out) {
  if (run.report == HeadlessReport::json || !state.live) return;
  if (run.terminal) std::fputs(clear_screen, out);
  MonitorView end_view;
  end_view.out = out;
  end_watch(state, end_view);
}

// Sleeps until the monotonic time `deadline` or until the stop-signal handler has run;
// false in the second case.
bool wait_until_or_stopped(double deadline, int ready_fd) {
  for (;;) {
    if (stop_requested) return false;
    const double left = deadline - monotonic_seconds();
    if (left <= 0) return true;
    // The pipe is never drained, so once a stop arrived every later poll returns at once.
    // Without a pipe (its creation failed) the signal still ends poll with EINTR when it
    // reaches this thread, and the flag is seen at the deadline at the latest.
    pollfd waits[2] = {{wake_pipe[0], POLLIN, 0}, {ready_fd, POLLIN, 0}};
    poll(waits, 2, std::isfinite(left) ? poll_timeout_ms(left) : -1);
    if (waits[1].revents & POLLIN) return !stop_requested;
  }
}

}  // namespace

int run_headless(const HeadlessRun& run, const HeadlessClock& clock, FILE* out, FILE* err) {
  const bool watch = run.plan.watch;
  MonitorState state;
  state.sensor_choice = run.sensors;
  state.limit_overrides = run.limits;
  state.unit = run.unit;
  state.wall_clock = clock.wall_ms;
  state.sampler.use_readers(run.readers);
  bool failed = false;
  MonitorView view;
  view.out = run.report == HeadlessReport::console ? out : watch ? err : nullptr;
  view.on_levels = run.on_levels;
  view.on_sample = [&](const MonitorState& sampled) {
    if (run.on_sample) run.on_sample(sampled);
    if (watch) tell_watch_sample(sampled, run, out, failed);
  };
  sample_now(state, view, run.plan, clock.now(), run.sysfs_root);
  const bool stopped = !run_to_the_end(state, view, clock, failed);
  if (watch) {
    end_watch_report(state, run, out);
  } else {
    if (stopped) report_stop(state, run, out, err);
    if (run.report == HeadlessReport::check) return write_check_line(state, run, out);
    if (run.report == HeadlessReport::json) {
      // As with a stop, standard output keeps only the document.
      if (state.sensors.empty() && state.sensors_hidden > 0) {
        std::fputs((all_hidden_line(state.sensors_hidden) + "\n").c_str(), err);
      }
      std::fputs(json_report_text(state).c_str(), out);
    }
  }
  if (failed || !written(out)) {
    std::fputs("heatstrip: cannot write the report to standard output\n", err);
    return 1;
  }
  return 0;
}

int run_without_window(const HeatstripOptions& options, const CommonOptions& common) {
  HeadlessRun run;
  run.report = options.check  ? HeadlessReport::check
               : options.json ? HeadlessReport::json
                              : HeadlessReport::console;
  run.plan = options.plan;
  // A check is one reading unless told otherwise.
  if (options.check && !options.samples_given) run.plan.samples = 1;
  run.sensors = options.sensors;
  run.limits = options.limits;
  run.unit = options.unit;
  run.on_sample = write_sample_files;
  start_alarm_command(options.alarm_command);
  run.on_levels = tell_alarm_command;
  run.readers = &reader_pool();
  // The report is the run's whole purpose, so it waits for its reader, but a stop signal
  // must still end the run when the reader never comes.
  FILE* stoppable = open_stoppable_output(STDOUT_FILENO);
  FILE* standard_output = stoppable ? stoppable : stdout;
  if ((!options.record_path.empty() && !start_recording(options, standard_output)) ||
      (!options.prom_path.empty() && !start_prom_file(options.prom_path))) {
    if (stoppable) std::fclose(stoppable);
    return options.check ? int(CheckStatus::unknown) : 2;
  }
  FILE* out = options.json || options.check ? standard_output : console_stream(standard_output);
  run.terminal = isatty(out == standard_output ? STDOUT_FILENO : STDERR_FILENO) == 1;
  start_headless_logging(common);
  const int status = run_headless(run, {monotonic_seconds, wait_until_or_stopped}, out, stderr);
  if (stoppable) std::fclose(stoppable);
  return status;
}
