/*
 * Drives a monitoring run from discovery to its last sample, one tick at a time. start_run() asks
 * the sampler for the sensors, and later ticks take what it found, go live, and begin and finish
 * samples as they fall due. The flags discovering and live tell which stage the run is in, and
 * next_due tells when its next sample starts. Runs asked for while another is busy queue in
 * pending_runs, which live_tick() works off in order.
 */
#include "app/monitor/monitor_actions.h"

#include <algorithm>
#include <cassert>
#include <optional>

#include "app/monitor/printf_text.h"
#include "app/monitor/sampling.h"
#include "app/monitor/selftest.h"
#include "app/monitor/zone_report.h"
#include "app/sensors/sensor_discovery.h"

namespace {

void report_no_sensor(MonitorState& state, const MonitorView& view) {
  write_console(view, std::string(no_sensor_line) +
                          "\nThis box (e.g. a VPS) has no readable thermal sensor; nothing is wrong.\n");
  state.summary = no_sensor_line;
  publish_progress(state, view, "no temperature sensor found");
}

// The sensors are there; the command line asked for none of them.
void report_all_hidden(MonitorState& state, const MonitorView& view) {
  state.summary = all_hidden_line(state.sensors_hidden);
  write_console(view, state.summary + "\n");
  publish_progress(state, view, "all sensors hidden by --hide");
}

// The limits the sampler read since it was last asked, with the user's over them.
void take_limits(MonitorState& state) {
  // set_limits() is given the sensor's name and the user's overrides, so state.sensors must be
  // filled before this is called.
  for (Sampler::LimitsRead& read : state.sampler.take_limits()) {
    if (read.sensor >= state.sensors.size()) continue;
    set_limits(state.levels, read.sensor, std::move(read.limits), state.sensors[read.sensor].name,
               state.limit_overrides);
  }
}

// Limits that have arrived are taken before the levels advance, so this sample is judged by them.
// The callbacks come last and see the updated state.
void take_and_tell_sample(MonitorState& state, const MonitorView& view) {
  const std::vector<Reading> readings = take_sample(state);
  take_limits(state);
  const std::vector<SensorLevelEvent> events = advance_levels(state.levels, readings);
  if (view.on_sample) view.on_sample(state);
  if (view.on_levels) view.on_levels(state, events);
}

std::vector<double> first_readings_of(const std::vector<SensorRecord>& sensors) {
  std::vector<double> first;
  for (const SensorRecord& sensor : sensors) first.push_back(sensor.first_reading);
  return first;
}

}  // namespace

std::string not_held_line(int more, int held) {
  return printf_text("%d more sensors not shown (a run holds %d); --distinct shows up to %d, --hide leaves "
                     "some out",
                     more, held, max_distinct_sensors);
}

std::string all_hidden_line(int hidden) {
  if (hidden == 1) return "heatstrip: the only sensor is hidden by --hide";
  return printf_text("heatstrip: all %d sensors are hidden by --hide", hidden);
}

// Acts only on a live watch. It reads state.plan, so callers that replace the plan must call it
// first.
void end_watch(MonitorState& state, const MonitorView& view) {
  if (state.live && state.plan.watch) finish_sampling(state, view);
}

namespace {

// Turns a finished discovery into a live run. The sensors are moved in first because the levels,
// limits and sample table below are all set up from them. When there are none, live stays false
// and the run is over.
void go_live(MonitorState& state, const MonitorView& view, Sampler::Found found, double now) {
  state.discovering = false;
  state.chart_lines = {};
  state.sensors = std::move(found.discovery.sensors);
  state.sensors_hidden = found.discovery.hidden;
  if (found.discovery.not_held > 0 && !state.said_not_held) {
    // The flag lives in the state and is not reset by start_run(), so further runs do not repeat
    // the line.
    state.said_not_held = true;
    write_error_line(view, not_held_line(found.discovery.not_held, run_capacity(state.sensor_choice)));
  }
  start_levels(state.levels, state.sensors.size());
  take_limits(state);
  const RunPlan& plan = state.plan;
  // A watch keeps its span, and never fewer readings than its table's history shows.
  start_samples(state.samples, first_readings_of(state.sensors),
                plan.watch ? std::max(samples_in_span(plan), watch_history_readings) : plan.samples);
  if (state.sensors.empty()) {
    state.sampler.stop();
    if (state.sensors_hidden > 0)
      report_all_hidden(state, view);
    else
      report_no_sensor(state, view);
    return;
  }
  state.live = true;
  // The first sample is due at once, and later due times are counted from this moment.
  state.next_due = now;
}

// After a sample: the run ends, or the next one is due.
void schedule_next(MonitorState& state, const MonitorView& view, double now) {
  const RunPlan& plan = state.plan;
  if (plan.watch) {
    state.next_due = next_watch_due(state.next_due, now, plan.interval_s);
  } else if (state.samples.taken < plan.samples) {
    // Added to the previous due time, not to now, so delays do not build up: with an interval of
    // 2, a sample due at 10 and complete at 10.3 is followed by one due at 12.
    state.next_due += plan.interval_s;
  } else {
    state.sampler.stop();
    finish_sampling(state, view);
    return;
  }
  // With an interval of 0 the samples follow one another directly, and no progress is published
  // between them.
  if (plan.interval_s > 0) publish_progress(state, view, live_progress_text(state));
}

}  // namespace

namespace {

void start_run(MonitorState& state, const MonitorView& view, const RunPlan& plan, const std::string& sysfs_root) {
  assert(!plan.watch || plan.interval_s >= min_watch_interval_s);
  // Must precede the assignments below, since it looks at live and at the old plan.
  end_watch(state, view);
  state.live = false;
  state.showing_example = false;
  state.summary.clear();
  state.plan = plan;
  state.notice.clear();
  state.sampler.discover(sysfs_root, state.sensor_choice);
  state.discovering = true;
}

// What came back, and what fell due, of the run under way.
void advance_run(MonitorState& state, const MonitorView& view, double now) {
  Sampler& sampler = state.sampler;
  sampler.collect();
  if (state.discovering) {
    std::optional<Sampler::Found> found = sampler.take_discovery(state.plan.interval_s);
    // Nothing has come back yet; discovering stays set and a later tick asks again.
    if (!found) return;
    go_live(state, view, std::move(*found), now);
  }
  for (const std::string& notice : sampler.take_notices()) tell_notice(view, notice);
  // Goes on for as long as samples are due and complete, so one tick can take several, and with an
  // interval of 0 even a whole run.
  while (state.live) {
    if (!sampler.sample_begun()) {
      if (now < state.next_due) return;
      // Gets the due time, not now, which may already be later.
      sampler.begin_sample(state.next_due);
    }
    // The sample stays begun, so the next tick skips the due check and asks for completeness
    // again.
    if (!sampler.sample_whole(now)) return;
    take_and_tell_sample(state, view);
    // Asked again because taking the sample may have left new notices.
    for (const std::string& notice : sampler.take_notices()) tell_notice(view, notice);
    schedule_next(state, view, now);
  }
}

}  // namespace

void sample_now(MonitorState& state, const MonitorView& view, const RunPlan& plan, double now,
                const std::string& sysfs_root) {
  state.pending_runs.clear();
  start_run(state, view, plan, sysfs_root);
  live_tick(state, view, now);
}

// True while sensors are being found, before the first sample, and throughout a run with interval
// 0. A run with a real interval stops counting once it has one sample, so a queued run may then
// replace it.
bool taking_readings_at_once(const MonitorState& state) {
  return state.discovering || (state.live && (state.plan.interval_s <= 0 || state.samples.taken == 0));
}

// Returns true when the run started now and false when it was queued. A queue that is not empty
// also makes a new press wait, which keeps the presses in order.
bool press_sample_now(MonitorState& state, const MonitorView& view, const RunPlan& plan, double now,
                      const std::string& sysfs_root) {
  if (taking_readings_at_once(state) || !state.pending_runs.empty()) {
    state.pending_runs.push_back({plan, sysfs_root});
    return false;
  }
  sample_now(state, view, plan, now, sysfs_root);
  return true;
}

void show_finding_sensors(MonitorState& state, const MonitorView& view) {
  if (state.discovering) publish_progress(state, view, "finding sensors...");
}

void live_tick(MonitorState& state, const MonitorView& view, double now) {
  // A loop, not a call from the end of a run: without reader threads every waiting run
  // is taken here at once.
  for (;;) {
    advance_run(state, view, now);
    if (taking_readings_at_once(state) || state.pending_runs.empty()) return;
    // Moved out before the pop, because start_run() reads the plan and path after the queue entry
    // is gone.
    MonitorState::PendingRun next = std::move(state.pending_runs.front());
    state.pending_runs.pop_front();
    start_run(state, view, next.plan, next.sysfs_root);
  }
}

bool run_busy(const MonitorState& state) { return state.discovering || state.live; }

double run_wake_time(MonitorState& state, double now) {
  double wake = state.sampler.next_wake(now);
  // Once a sample has begun, next_due is its own start time and already past; using it would wake
  // the caller at once, again and again.
  if (state.live && !state.sampler.sample_begun()) wake = std::min(wake, state.next_due);
  return wake;
}

int run_ready_fd(const MonitorState& state) { return state.sampler.ready_fd(); }

void stop_sampling(MonitorState& state, const MonitorView& view) {
  // Cleared even when nothing is running, so no queued run starts after a stop.
  state.pending_runs.clear();
  if (!run_busy(state)) return;
  // A live watch has no sample count to fall short of, so it ends by way of finish_sampling() and
  // not with the "stopped after" line.
  if (state.plan.watch && state.live) return end_watch(state, view);
  state.sampler.stop();
  state.discovering = false;
  state.live = false;
  state.summary =
      printf_text("heatstrip: stopped after %d of %d samples", state.samples.taken, state.plan.samples);
  write_console(view, state.summary + "\n");
  publish_progress(state, view, "stopped");
}

void show_example_data(MonitorState& state, const MonitorView& view, const RunPlan& plan) {
  // Comes before the plan is replaced, or a live watch would no longer be recognised.
  end_watch(state, view);
  state.pending_runs.clear();
  state.sampler.stop();
  state.discovering = false;
  state.live = false;
  state.plan = plan;
  // The synthetic zones are a run of plan.samples readings, whatever the command line watches.
  state.plan.watch = false;
  // Set before shown_zones() is called, which is handed the whole state.
  state.showing_example = true;
  const ShownZones zones = shown_zones(state);
  print_zone_table(view.out, zones, false, {.unit = state.unit});
  state.summary = sampled_summary(zones);
  publish_progress(state, view, "mock data (synthetic zones)");
}

void run_selftest(const MonitorView& view) {
  const std::vector<ZoneView> zones = synthetic_zones(selftest_readings);
  publish_selftest(view, zone_table_text(zones, false), synthetic_zone_count, selftest_readings);
}

// Compares the table together with its OK line. On a mismatch the table is still printed, with the
// difference in place of that line, and the result is false.
bool publish_selftest(const MonitorView& view, const std::string& table, int n, int m) {
  const std::string report = table + selftest_ok_line(n, m);
  const std::optional<std::string> difference = selftest_difference(report);
  if (difference) {
    write_console(view, table + "selftest: FAIL (" + *difference + ")\n");
    show_progress(view, "selftest: FAIL");
  } else {
    write_console(view, report);
    show_progress(view, "selftest: PASS");
  }
  repaint_window(view);
  return !difference;
}
