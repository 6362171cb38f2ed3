#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// One temperature sensor, from the scan of the tree to the report: where it reads, what
// names it, and its first reading. Discovery returns a list of these in the order shown;
// the monitor keeps that list as the run's slot table.

enum class SensorSource { thermal_zone, hwmon };

struct SensorRecord {
  SensorSource source = SensorSource::thermal_zone;
  std::string path;  // the temperature file: …/thermal_zone3/temp, …/hwmon1[/device]/temp3_input
  std::string dir;   // the zone's or the chip's directory: …/thermal_zone3, …/hwmon1
  std::string stem;  // an hwmon input's "temp3" of temp3_input; empty for a zone

  // What the names, the mirror rule and the plausibility of readings go by
  // (read_naming_facts).
  std::string label;      // a zone's type file, an input's label file; empty when missing or empty
  std::string chip_name;  // an input's chip: hwmonN/name, else hwmonN/device/name; may be empty
  // Where an input's chip really is (hwmonN/device, else hwmonN itself, symlinks
  // resolved). Unlike the hwmon number it names the hardware, though its last components
  // may still be numbered at probe time (…/0000:01:00.0/nvme/nvme0): chip_titles reads
  // past those.
  std::string device;
  bool mirrors_zone = false;  // an input that reads a thermal zone again (mirror_rule.h)

  std::string name;          // as shown, at most longest_name characters; empty until named
  double first_reading = 0;  // degrees C, taken while discovering; stands in for later readings that fail
  // The sensor's own valid limit (the highest of its kept high, crit and emergency) in
  // millidegrees, which makes a reading below it believable at or above the plausibility
  // ceilings (plausibility.h); empty until its limits are read, or when it has none.
  std::optional<long> own_limit_millic;
};

/* Limits of a run */
// The design's slots; with --distinct a run holds more, as a two-socket server has.
inline constexpr int max_sensors = 32;
inline constexpr int max_distinct_sensors = 256;
inline constexpr size_t longest_sensor_path = 511;

/* Paths */
// What follows the last '/', or the whole path without one.
inline std::string_view last_component(std::string_view path) { return path.substr(path.rfind('/') + 1); }
// "thermal_zone3", "hwmon1".
inline std::string_view dir_name(const SensorRecord& record) { return last_component(record.dir); }
