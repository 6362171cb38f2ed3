#include "app/monitor/monitor_state.h"

#include "app/monitor/selftest.h"

std::vector<ZoneView> run_zones(const MonitorState& state) {
  std::vector<ZoneView> zones;
  for (size_t i = 0; i < state.sensors.size(); ++i) {
    const std::span<const double> row = state.samples[i];
    zones.push_back({state.sensors[i].name, row.first(size_t(state.samples_taken))});
  }
  return zones;
}

std::vector<ZoneView> shown_zones(const MonitorState& state) {
  return state.showing_example ? synthetic_zones(state.plan.samples) : run_zones(state);
}

MonitorState& monitor_state() {
  static MonitorState state;
  return state;
}
