#include "app/monitor/monitor_state.h"

#include <time.h>

#include <limits>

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

void ShownZones::add(std::string_view name, std::vector<double> readings, std::optional<WatchFigures> whole,
                     std::vector<ReadingState> states) {
  owned_.push_back(std::move(readings));
  owned_states_.push_back(std::move(states));
  views_.push_back({name, owned_.back(), whole, owned_states_.back()});
}

namespace {

// The watch's lowest and highest real reading; NaN before the first.
WatchFigures distinct_watch_figures(const SampleTable& table, size_t sensor) {
  const ReadExtent& read = table.read_extents[sensor];
  if (!read.any) {
    const double none = std::numeric_limits<double>::quiet_NaN();
    return {none, none, table.taken};
  }
  return {celsius(read.lo), celsius(read.hi), table.taken};
}

}  // namespace

ShownZones run_zones(const MonitorState& state) {
  const SampleTable& table = state.samples;
  const bool watch = state.plan.watch;
  const bool distinct = state.sensor_choice.distinct;
  const int count = watch ? watch_history_readings : samples_kept(table);
  ShownZones zones;
  for (size_t i = 0; i < state.sensors.size(); ++i) {
    const int sensor = int(i);
    if (distinct) {
      std::optional<WatchFigures> whole;
      if (watch) whole = distinct_watch_figures(table, i);
      zones.add(state.sensors[i].name, gapped_history(table, sensor, count), whole,
                state_history(table, sensor, count));
      continue;
    }
    std::optional<WatchFigures> whole;
    if (watch) whole = WatchFigures{table.extents[i].lo, table.extents[i].hi, table.taken};
    zones.add(state.sensors[i].name, shown_history(table, sensor, count), whole);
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
    const int sensor = int(i);
    chart.series.push_back({state.sensors[i].name, state.sensor_choice.distinct
                                                       ? charted_history(table, sensor, kept - first)
                                                       : shown_history(table, sensor, kept - first)});
  }
  fit_y_range(chart);
  return chart;
}

MonitorState& monitor_state() {
  static MonitorState state;
  return state;
}
