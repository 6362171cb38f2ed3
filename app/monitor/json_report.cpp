#include "app/monitor/json_report.h"

#include <algorithm>
#include <optional>
#include <nlohmann/json.hpp>
#include <span>

#include "toolkit/capture/utc_time.h"

namespace {

// Keys in the order the document is described in, not sorted.
using Json = nlohmann::ordered_json;

// The kept limits, the level, and only when there are any the rejected values and the
// chip's own alarm flags.
void add_limits(Json& zone, const SensorLimits& limits, SensorLevel level) {
  Json kept = Json::object();
  for (LimitKind kind : limit_kinds) {
    if (limits[kind]) kept[std::string(limit_kind_name(kind))] = limits[kind]->celsius;
  }
  zone["limits"] = std::move(kept);
  zone["level"] = std::string(level_name(level));
  if (!limits.rejected.empty()) {
    Json rejected = Json::array();
    for (const RejectedLimit& value : limits.rejected) {
      rejected.push_back({{"file", value.file}, {"raw", value.raw}, {"reason", value.reason}});
    }
    zone["rejected"] = std::move(rejected);
  }
  if (!limits.kernel_alarms.empty()) {
    Json alarms = Json::array();
    for (const KernelAlarm& alarm : limits.kernel_alarms) {
      alarms.push_back({{"flag", alarm.flag}, {"latched", alarm.latched}});
    }
    zone["kernel_alarm"] = std::move(alarms);
  }
}

Json reading_json(const Reading& reading) { return read_a_value(reading) ? Json(celsius(reading.value)) : Json(nullptr); }

// The sensor's readings as they took place: null for one that did not (a failed read, a
// sleeping device, a busy chip), never a stand-in.
Json zone_json(const MonitorState& state, int sensor, int count) {
  const SampleTable& table = state.samples;
  const SensorRecord& record = state.sensors[size_t(sensor)];
  Json zone;
  zone["name"] = record.name;
  zone["path"] = record.path;
  const int kept = samples_kept(table);
  if (kept > 0) zone["state"] = state_name(reading_at(table, kept - 1, sensor).state);
  zone["readings"] = Json::array();
  std::optional<Millidegrees> lo, hi;
  for (int k = std::max(0, kept - count); k < kept; ++k) {
    const Reading reading = reading_at(table, k, sensor);
    zone["readings"].push_back(reading_json(reading));
    if (!read_a_value(reading)) continue;
    lo = std::min(lo.value_or(reading.value), reading.value);
    hi = std::max(hi.value_or(reading.value), reading.value);
  }
  if (!zone["readings"].empty()) {
    zone["current"] = zone["readings"].back();
    zone["min"] = lo ? Json(celsius(*lo)) : Json(nullptr);
    zone["max"] = hi ? Json(celsius(*hi)) : Json(nullptr);
  }
  const size_t i = size_t(sensor);
  if (i < state.levels.limits.size()) add_limits(zone, state.levels.limits[i], level_at(state.levels, i));
  return zone;
}

// The hottest of the newest readings that are real temperatures; null when none is.
Json hottest_json(const MonitorState& state) {
  const SampleTable& table = state.samples;
  const int kept = samples_kept(table);
  if (kept == 0) return nullptr;
  std::optional<int> hottest;
  Millidegrees highest = no_reading;
  for (int i = 0; i < sensor_count(table); ++i) {
    const Reading reading = reading_at(table, kept - 1, i);
    if (reading.state != ReadingState::ok || !read_a_value(reading) || (hottest && reading.value <= highest)) continue;
    hottest = i;
    highest = reading.value;
  }
  if (!hottest) return nullptr;
  return Json{{"name", state.sensors[size_t(*hottest)].name}, {"current", celsius(highest)}};
}

// Sysfs names are bytes, not text: the default handler would throw on the first byte
// that is not UTF-8, and dropping it would hide that the name was changed.
std::string dumped(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

}  // namespace

std::string json_report_text(const MonitorState& state) {
  Json report;
  report["samples"] = state.plan.samples;
  report["interval_s"] = state.plan.interval_s;
  report["hottest"] = hottest_json(state);
  report["zones"] = Json::array();
  // As the console table: a watch's most recent readings, a run's every one.
  const int count = state.plan.watch ? watch_history_readings : samples_kept(state.samples);
  for (int i = 0; i < sensor_count(state.samples) && i < int(state.sensors.size()); ++i) {
    report["zones"].push_back(zone_json(state, i, count));
  }
  return dumped(report);
}

std::string json_line_text(const MonitorState& state) {
  const SampleTable& table = state.samples;
  const int newest = samples_kept(table) - 1;
  Json line;
  line["time"] = utc_milliseconds_text(sample_time_ms(table, newest));
  line["sample"] = table.taken;
  line["zones"] = Json::array();
  for (int i = 0; i < sensor_count(table); ++i) {
    const Reading reading = reading_at(table, newest, i);
    Json zone;
    zone["name"] = state.sensors[size_t(i)].name;
    zone["celsius"] = reading_json(reading);
    zone["state"] = state_name(reading.state);
    line["zones"].push_back(std::move(zone));
  }
  return dumped(line);
}
