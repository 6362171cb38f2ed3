/*
 * Judges whether a reading is what an unconnected input shows rather than a temperature.
 * implausible applies its tests in order, using the sensor's source, chip name, label and own
 * limit; the constants are millidegrees.
 */
#include "app/sensors/plausibility.h"

#include <algorithm>
#include <initializer_list>

namespace {

constexpr long coldest_millic = -40000;
constexpr long register_ceiling_millic = 127000;
constexpr long board_ceiling_millic = 100000;

bool starts_with_any(std::string_view text, std::initializer_list<std::string_view> prefixes) {
  return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return text.starts_with(p); });
}

bool lifted_by_own_limit(const SensorRecord& sensor, long millidegrees) {
  return sensor.own_limit_millic && *sensor.own_limit_millic > millidegrees;
}

}  // namespace

bool is_super_io_chip(std::string_view chip_name) {
  return starts_with_any(chip_name, {"nct6", "nct7", "it8", "w83", "f71"});
}

bool is_cpu_agent(std::string_view label) {
  for (std::string_view agent : {"PECI", "TSI", "SMBUSMASTER", "CPU"}) {
    if (label.find(agent) != label.npos) return true;
  }
  return false;
}

// The cold and zero tests come before the limit test, so a sensor's own limit cannot lift them. On
// a Super I/O chip, 105000 labelled "SYSTIN" is implausible, but with an own limit of 110000 or
// the label "PECI" it passes.
bool implausible(const SensorRecord& sensor, long millidegrees) {
  if (millidegrees < coldest_millic) return true;
  if (millidegrees == 0 && sensor.source == SensorSource::hwmon) return true;
  if (lifted_by_own_limit(sensor, millidegrees)) return false;
  if (millidegrees >= register_ceiling_millic) return true;
  return millidegrees >= board_ceiling_millic && sensor.source == SensorSource::hwmon &&
         is_super_io_chip(sensor.chip_name) && !is_cpu_agent(sensor.label);
}
