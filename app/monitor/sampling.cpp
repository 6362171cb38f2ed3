#include "app/monitor/sampling.h"

#include <time.h>

#include "app/monitor/printf_text.h"
#include "app/sensors/sensor_files.h"

std::string live_progress_text(const MonitorState& state) {
  return printf_text("sampling live: %d/%d samples, next in %d s...", state.samples_taken, state.plan.samples,
                     state.plan.interval_s);
}

void take_sample(MonitorState& state) {
  if (state.samples_taken >= max_samples) return;
  for (size_t i = 0; i < state.sensors.size(); ++i) {
    const SensorRecord& sensor = state.sensors[i];
    state.samples[i][size_t(state.samples_taken)] = read_sensor_celsius(sensor.path).value_or(sensor.first_reading);
  }
  ++state.samples_taken;
}

void print_run_table(FILE* out, const MonitorState& state) {
  const std::vector<ZoneView> zones = run_zones(state);
  // Distinct names run longer than the column the plain ones fit; the table keeps its
  // alignment by widening the column, in that mode only.
  const int name_width = state.sensor_choice.distinct ? widest_name_column(zones) : default_name_column;
  print_zone_table(out, zones, false, name_width);
}

void finish_sampling(MonitorState& state, const MonitorView& view) {
  state.live = false;
  print_run_table(view.out, state);
  state.summary = sampled_summary(run_zones(state));
  publish_progress(state, view, "report complete");
}

double monotonic_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
