#include "app/monitor/json_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <span>

#include "toolkit/capture/utc_time.h"

namespace {

// Keys in the order the document is described in, not sorted.
using Json = nlohmann::ordered_json;

Json zone_json(const SensorRecord& sensor, std::span<const double> readings) {
  Json zone;
  zone["name"] = sensor.name;
  zone["path"] = sensor.path;
  zone["readings"] = readings;
  if (!readings.empty()) {
    zone["current"] = readings.back();
    zone["min"] = *std::min_element(readings.begin(), readings.end());
    zone["max"] = *std::max_element(readings.begin(), readings.end());
  }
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
  for (size_t i = 0; i < zones.size(); ++i) report["zones"].push_back(zone_json(state.sensors[i], zones[i].readings));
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
