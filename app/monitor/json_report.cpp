#include "app/monitor/json_report.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <span>

namespace {

// Keys in the order the document is described in, not sorted.
using Json = nlohmann::ordered_json;

Json zone_json(const MonitorState& state, int i) {
  const std::span<const double> readings(state.samples[i], size_t(state.samples_taken));
  Json zone;
  zone["name"] = state.names[i];
  zone["path"] = state.slots[i].path;
  zone["readings"] = readings;
  if (!readings.empty()) {
    zone["current"] = readings.back();
    zone["min"] = *std::min_element(readings.begin(), readings.end());
    zone["max"] = *std::max_element(readings.begin(), readings.end());
  }
  return zone;
}

}  // namespace

std::string json_report_text(const MonitorState& state) {
  Json report;
  report["samples"] = state.samples_wanted;
  report["interval_s"] = state.interval_s;
  report["zones"] = Json::array();
  for (int i = 0; i < state.zone_count; ++i) report["zones"].push_back(zone_json(state, i));
  // Sysfs names are bytes, not text: the default handler would throw on the first byte
  // that is not UTF-8, and dropping it would hide that the name was changed.
  return report.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
}
