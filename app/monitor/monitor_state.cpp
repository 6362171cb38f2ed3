#include "app/monitor/monitor_state.h"

#include <time.h>

#include <algorithm>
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

// Appends to the lines the samples the table took since they last followed it, as far as
// the table still keeps them and the lines hold them; in the unit shown, as the chart's
// axis and read-out give them. With --distinct (`gapped`) only ok readings are drawn,
// every other reading a gap.
void follow_samples(ChartLines& chart, const SampleTable& table, int capacity, bool gapped, TemperatureUnit unit) {
  const size_t sensors = table.first_readings.size();
  if (chart.lines.size() != sensors || chart.followed > table.taken ||
      (sensors > 0 && chart.lines.front().capacity() != capacity)) {
    chart = {std::vector<RollingSeries>(sensors, RollingSeries(capacity)), 0, 0};
  }
  const int oldest_kept = table.taken - samples_kept(table);
  const int from = std::max({chart.followed, oldest_kept, table.taken - capacity});
  if (from > chart.followed) {
    // Too far behind to append the samples in between: the lines start again at `from`.
    for (RollingSeries& line : chart.lines) line.clear();
    chart.first_index = from;
  }
  for (int index = from; index < table.taken; ++index) {
    const int kept = index - oldest_kept;
    const std::span<const Millidegrees> readings = sample_readings(table, kept);
    for (size_t i = 0; i < sensors; ++i) {
      chart.lines[i].append(in_unit(gapped ? charted_celsius(reading_at(table, kept, int(i)))
                                           : shown_celsius(readings[i], table.first_readings[i]),
                                    unit));
    }
  }
  chart.followed = table.taken;
}

// The index, from 0, of the sample at the lines' point 0 (index 0 of each line).
int first_shown_index(const ChartLines& chart) {
  return chart.first_index + int(chart.lines.front().first_number());
}

}  // namespace

ZoneView& ShownZones::add(std::string_view name, std::vector<double> readings, std::optional<WatchFigures> whole,
                          std::vector<ReadingState> states) {
  owned_.push_back(std::move(readings));
  owned_states_.push_back(std::move(states));
  return views_.emplace_back(ZoneView{name, owned_.back(), whole, owned_states_.back()});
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

// The sensor's level and the limits it goes by, once its limits are known.
void show_level(ZoneView& zone, const RunLevels& levels, size_t sensor) {
  if (sensor >= levels.limits.size()) return;
  const SensorLimits& limits = levels.limits[sensor];
  zone.level = level_at(levels, sensor);
  if (std::optional<Limit> high = level_limit(limits, SensorLevel::high)) zone.high = high->celsius;
  if (std::optional<Limit> crit = level_limit(limits, SensorLevel::crit)) zone.crit = crit->celsius;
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
    std::optional<WatchFigures> whole;
    if (watch) {
      whole = distinct ? distinct_watch_figures(table, i)
                       : WatchFigures{table.extents[i].lo, table.extents[i].hi, table.taken};
    }
    ZoneView& zone = distinct ? zones.add(state.sensors[i].name, gapped_history(table, sensor, count), whole,
                                          state_history(table, sensor, count))
                              : zones.add(state.sensors[i].name, shown_history(table, sensor, count), whole);
    show_level(zone, state.levels, i);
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
  ChartLines& lines = state.chart_lines;
  follow_samples(lines, table, samples_in_span(state.plan), state.sensor_choice.distinct, state.unit);
  const int in_span = kept - first_in_span(table, state.plan);
  for (RollingSeries& line : lines.lines) line.keep_newest(in_span);
  chart.first_sample = first_shown_index(lines) + 1;
  // Of the sample at point i of the lines as they are when asked.
  chart.x_label_of = [&state, minutes_only = state.plan.span_s >= 3600](int i) {
    const SampleTable& samples = state.samples;
    const ChartLines& shown = state.chart_lines;
    if (shown.lines.empty()) return std::string();
    const int k = first_shown_index(shown) + i - (samples.taken - samples_kept(samples));
    if (k < 0 || k >= samples_kept(samples)) return std::string();
    return clock_label(sample_time_ms(samples, k), minutes_only);
  };
  for (size_t i = 0; i < state.sensors.size(); ++i) chart.series.push_back({state.sensors[i].name, {}, &lines.lines[i]});
  fit_y_range(chart);
  return chart;
}

MonitorState& monitor_state() {
  static MonitorState state;
  return state;
}
