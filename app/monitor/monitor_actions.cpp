#include "app/monitor/monitor_actions.h"

#include <cstdio>

#include "app/monitor/entry_numbers.h"
#include "app/monitor/monotonic_clock.h"
#include "app/monitor/printf_text.h"
#include "app/monitor/sampling.h"
#include "app/monitor/selftest.h"
#include "app/sensors/sensor_discovery.h"
#include "app/monitor/zone_report.h"

namespace {

void report_no_sensor(MonitorState& state, const MonitorView& view) {
  write_console(view, std::string(no_sensor_line) +
                          "\nThis box (e.g. a VPS) has no readable thermal sensor; nothing is wrong.\n");
  state.summary = no_sensor_line;
  publish_progress(state, view, "no temperature sensor found");
}

void start_zones_from_slots(MonitorState& state) {
  for (int k = 0; k < state.zone_count; ++k) {
    std::snprintf(state.names[k], sizeof state.names[k], "%.95s", state.slots[k].name);
    state.zones.push_back({state.names[k], {}});
  }
}

}  // namespace

void sample_now(MonitorState& state, const MonitorView& view, double now, const std::string& sysfs_root) {
  state.live = false;
  state.zones.clear();
  state.summary.clear();
  state.samples_wanted = read_count_entry(entry_text(view.count_text));
  state.interval_s = read_interval_entry(entry_text(view.interval_text));

  state.zone_count = discover_sensors(sysfs_root, state.sensor_choice, state.slots, max_sensors);
  if (state.zone_count == 0) {
    report_no_sensor(state, view);
    return;
  }
  start_zones_from_slots(state);

  state.samples_taken = 0;
  take_sample(state);
  if (state.samples_taken >= state.samples_wanted) {
    finish_sampling(state, view);
    return;
  }
  if (state.interval_s > 0) {
    state.live = true;
    state.next_due = now + state.interval_s;
    publish_progress(state, view, live_progress_text(state));
    return;
  }
  while (state.samples_taken < state.samples_wanted) take_sample(state);
  finish_sampling(state, view);
}

void live_tick(MonitorState& state, const MonitorView& view, double now) {
  if (!state.live || now < state.next_due) return;
  take_sample(state);
  if (state.samples_taken < state.samples_wanted) {
    state.next_due += state.interval_s;
    publish_progress(state, view, live_progress_text(state));
    return;
  }
  finish_sampling(state, view);
}

void stop_sampling(MonitorState& state, const MonitorView& view) {
  if (!state.live) return;
  state.live = false;
  state.summary = printf_text("heatstrip: stopped after %d of %d samples", state.samples_taken, state.samples_wanted);
  write_console(view, state.summary + "\n");
  show_progress(view, "stopped");
  update_status_line(state, view);
  update_report_widgets(state, view);
  repaint_window(view);
}

void show_example_data(MonitorState& state, const MonitorView& view) {
  state.live = false;
  state.zones.clear();
  state.summary.clear();
  state.samples_wanted = read_count_entry(entry_text(view.count_text));
  state.interval_s = read_interval_entry(entry_text(view.interval_text));

  SyntheticTables example;
  fill_synthetic_zones(example.names, example.samples, state.samples_wanted);
  print_zone_table(view.out, example.names, example.samples, synthetic_zone_count, state.samples_wanted, false);
  build_zones(state, example.names, example.samples, synthetic_zone_count, state.samples_wanted);

  show_progress(view, "mock data (synthetic zones)");
  update_status_line(state, view);
  update_report_widgets(state, view);
  repaint_window(view);
}

void run_selftest(const MonitorView& view) {
  SyntheticTables tables;
  fill_synthetic_zones(tables.names, tables.samples, selftest_readings);
  publish_selftest(view,
                   zone_table_text(tables.names, tables.samples, synthetic_zone_count, selftest_readings, false),
                   synthetic_zone_count, selftest_readings);
}

void sample_now() { sample_now(monitor_state(), monitor_view(), monotonic_seconds(), default_sysfs_root); }

void live_tick() { live_tick(monitor_state(), monitor_view(), monotonic_seconds()); }

void stop_sampling() { stop_sampling(monitor_state(), monitor_view()); }

void show_example_data() { show_example_data(monitor_state(), monitor_view()); }

void run_selftest() { run_selftest(monitor_view()); }
