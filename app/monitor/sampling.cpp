#include "app/monitor/sampling.h"

#include "app/monitor/printf_text.h"
#include "app/sensors/sensor_files.h"
#include "app/monitor/zone_report.h"

std::string live_progress_text(const MonitorState& state) {
  return printf_text("sampling live: %d/%d samples, next in %d s...", state.samples_taken, state.samples_wanted,
                     state.interval_s);
}

void take_sample(MonitorState& state) {
  if (state.samples_taken >= max_samples) return;
  for (int i = 0; i < state.zone_count; ++i) {
    const SensorSlot& slot = state.slots[i];
    const double value = read_sensor_celsius(slot.path).value_or(slot.first_reading);
    state.samples[i][state.samples_taken] = value;
    if (size_t(i) < state.zones.size()) state.zones[size_t(i)].history.push_back(value);
  }
  ++state.samples_taken;
}

void print_run_table(FILE* out, const MonitorState& state, int readings) {
  // Distinct names run longer than the column the plain ones fit; the table keeps its
  // alignment by widening the column, in that mode only.
  const int name_width =
      state.sensor_choice.distinct ? widest_name_column(state.names, state.zone_count) : default_name_column;
  print_zone_table(out, state.names, state.samples, state.zone_count, readings, false, name_width);
}

void finish_sampling(MonitorState& state, const MonitorView& view) {
  state.live = false;
  print_run_table(view.out, state, state.samples_wanted);
  build_zones(state, state.names, state.samples, state.zone_count, state.samples_wanted);
  publish_progress(state, view, "report complete");
}
