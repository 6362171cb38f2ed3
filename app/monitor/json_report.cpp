#include "app/monitor/json_report.h"

#include <algorithm>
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

Json zone_json(const MonitorState& state, size_t i, std::span<const double> readings) {
  const SensorRecord& sensor = state.sensors[i];
  Json zone;
  zone["name"] = sensor.name;
  zone["path"] = sensor.path;
  zone["readings"] = readings;
  if (!readings.empty()) {
    zone["current"] = readings.back();
    zone["min"] = *std::min_element(readings.begin(), readings.end());
    zone["max"] = *std::max_element(readings.begin(), readings.end());
  }
  if (i < state.levels.limits.size()) add_limits(zone, state.levels.limits[i], level_at(state.levels, i));
  return zone;
}

// Sysfs names are bytes, not text: the default handler would throw on the first byte
// that is not UTF-8, and dropping it would hide that the name was changed.
std::string dumped(const Json& json) { return json.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n"; }

}  // namespace

std::string json_report_text(const MonitorState& state) {
  Json report;
  report["samples"] = state.plan.samples;
  report["interval_s"] = state.plan.interval_s;
  report["zones"] = Json::array();
  const ShownZones zones = run_zones(state);
  for (size_t i = 0; i < zones.size(); ++i) report["zones"].push_back(zone_json(state, i, zones[i].readings));
  return dumped(report);
}

std::string json_line_text(const MonitorState& state) {
  const SampleTable& table = state.samples;
  const int newest = samples_kept(table) - 1;
  Json line;
  line["time"] = utc_milliseconds_text(sample_time_ms(table, newest));
  line["sample"] = table.taken;
  line["zones"] = Json::array();
  const std::span<const Millidegrees> readings = sample_readings(table, newest);
  for (size_t i = 0; i < readings.size(); ++i) {
    Json zone;
    zone["name"] = state.sensors[i].name;
    zone["celsius"] = readings[i] == no_reading ? Json(nullptr) : Json(celsius(readings[i]));
    line["zones"].push_back(std::move(zone));
  }
  return dumped(line);
}
