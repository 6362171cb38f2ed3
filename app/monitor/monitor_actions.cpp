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

void take_and_tell_sample(MonitorState& state, const MonitorView& view) {
  take_sample(state);
  if (view.on_sample) view.on_sample(state);
}

std::vector<double> first_readings_of(const std::vector<SensorRecord>& sensors) {
  std::vector<double> first;
  for (const SensorRecord& sensor : sensors) first.push_back(sensor.first_reading);
  return first;
}

}  // namespace

std::string all_hidden_line(int hidden) {
  if (hidden == 1) return "heatstrip: the only sensor is hidden by --hide";
  return printf_text("heatstrip: all %d sensors are hidden by --hide", hidden);
}

void end_watch(MonitorState& state, const MonitorView& view) {
  if (state.live && state.plan.watch) finish_sampling(state, view);
}

void sample_now(MonitorState& state, const MonitorView& view, const RunPlan& plan, double now,
                const std::string& sysfs_root) {
  assert(!plan.watch || plan.interval_s >= min_watch_interval_s);
  end_watch(state, view);
  state.live = false;
  state.showing_example = false;
  state.summary.clear();
  state.plan = plan;

  state.sensors = discover_sensors(sysfs_root, state.sensor_choice, max_sensors, &state.sensors_hidden);
  // A watch keeps its span, and never fewer readings than its table's history shows.
  start_samples(state.samples, first_readings_of(state.sensors),
                plan.watch ? std::max(samples_in_span(plan), watch_history_readings) : plan.samples);
  if (state.sensors.empty()) {
    if (state.sensors_hidden > 0)
      report_all_hidden(state, view);
    else
      report_no_sensor(state, view);
    return;
  }

  take_and_tell_sample(state, view);
  if (!plan.watch && state.samples.taken >= plan.samples) {
    finish_sampling(state, view);
    return;
  }
  if (plan.interval_s > 0) {
    state.live = true;
    state.next_due = now + plan.interval_s;
    publish_progress(state, view, live_progress_text(state));
    return;
  }
  while (state.samples.taken < plan.samples) take_and_tell_sample(state, view);
  finish_sampling(state, view);
}

void live_tick(MonitorState& state, const MonitorView& view, double now) {
  if (!state.live || now < state.next_due) return;
  take_and_tell_sample(state, view);
  if (state.plan.watch) {
    state.next_due = next_watch_due(state.next_due, now, state.plan.interval_s);
    publish_progress(state, view, live_progress_text(state));
    return;
  }
  if (state.samples.taken < state.plan.samples) {
    state.next_due += state.plan.interval_s;
    publish_progress(state, view, live_progress_text(state));
    return;
  }
  finish_sampling(state, view);
}

void stop_sampling(MonitorState& state, const MonitorView& view) {
  if (!state.live) return;
  if (state.plan.watch) return end_watch(state, view);
  state.live = false;
  state.summary =
      printf_text("heatstrip: stopped after %d of %d samples", state.samples.taken, state.plan.samples);
  write_console(view, state.summary + "\n");
  publish_progress(state, view, "stopped");
}

void show_example_data(MonitorState& state, const MonitorView& view, const RunPlan& plan) {
  end_watch(state, view);
  state.live = false;
  state.plan = plan;
  // The synthetic zones are a run of plan.samples readings, whatever the command line watches.
  state.plan.watch = false;
  state.showing_example = true;
  const ShownZones zones = shown_zones(state);
  print_zone_table(view.out, zones, false);
  state.summary = sampled_summary(zones);
  publish_progress(state, view, "mock data (synthetic zones)");
}

void run_selftest(const MonitorView& view) {
  const std::vector<ZoneView> zones = synthetic_zones(selftest_readings);
  publish_selftest(view, zone_table_text(zones, false), synthetic_zone_count, selftest_readings);
}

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
