#include "app/monitor/monitor_state.h"

#include <time.h>

#include "app/monitor/selftest.h"

namespace {

// "12:00:05", or "12:00" on spans of an hour and more, in the machine's time zone.
std::string clock_label(std::int64_t time_ms, bool minutes_only) {
  const std::time_t seconds = std::time_t(time_ms / 1000);
  std::tm local{};
  localtime_r(&seconds, &local);
  char text[16];
  std::strftime(text, sizeof text, minutes_only ? "%H:%M" : "%H:%M:%S", &local);
  return text;
}

// The first kept sample no older than the span before the newest. The table may keep
// more: a history longer than a short span, or readings from before a pause (a suspended
// machine). Half an interval of slack keeps a reading taken a little early on the chart,
// which would otherwise flicker between the span's two ends.
int first_in_span(const SampleTable& table, const RunPlan& plan) {
  const int kept = samples_kept(table);
  const std::int64_t slack_ms = std::int64_t(plan.interval_s) * 500;
  const std::int64_t oldest_shown = sample_time_ms(table, kept - 1) - std::int64_t(plan.span_s) * 1000 - slack_ms;
  int first = 0;
  while (first < kept - 1 && sample_time_ms(table, first) < oldest_shown) ++first;
  return first;
}

}  // namespace

void ShownZones::add(std::string_view name, std::vector<double> readings, std::optional<WatchFigures> whole) {
  owned_.push_back(std::move(readings));
  views_.push_back({name, owned_.back(), whole});
}

ShownZones run_zones(const MonitorState& state) {
  const SampleTable& table = state.samples;
  const bool watch = state.plan.watch;
  ShownZones zones;
  for (size_t i = 0; i < state.sensors.size(); ++i) {
    std::optional<WatchFigures> whole;
    if (watch) whole = WatchFigures{table.extents[i].lo, table.extents[i].hi, table.taken};
    zones.add(state.sensors[i].name,
              shown_history(table, int(i), watch ? watch_history_readings : samples_kept(table)), whole);
  }
  return zones;
}

ShownZones shown_zones(const MonitorState& state) {
  return state.showing_example ? ShownZones(synthetic_zones(state.plan.samples)) : run_zones(state);
}

ChartContent watch_chart(const MonitorState& state) {
  const SampleTable& table = state.samples;
  ChartContent chart;
  chart.scrolls = true;
  const int kept = samples_kept(table);
  if (kept == 0 || state.sensors.empty()) return chart;
  const int first = first_in_span(table, state.plan);
  chart.first_sample = table.taken - kept + first + 1;
  const bool minutes_only = state.plan.span_s >= 3600;
  for (int k = first; k < kept; ++k) chart.x_labels.push_back(clock_label(sample_time_ms(table, k), minutes_only));
  for (size_t i = 0; i < state.sensors.size(); ++i) {
    chart.series.push_back({state.sensors[i].name, shown_history(table, int(i), kept - first)});
  }
  fit_y_range(chart);
  return chart;
}

MonitorState& monitor_state() {
  static MonitorState state;
  return state;
}
