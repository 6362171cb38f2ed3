#include "app/sensor_discovery.h"

#include <glob.h>

#include <cstdio>
#include <string_view>
#include <vector>

#include "app/sensor_files.h"

namespace {

struct SensorKind {
  const char* pattern;  // below the sysfs root
  std::string (*name_path)(const std::string&);
  const char* fallback_name;
};

const SensorKind sensor_kinds[] = {
    // pattern                                  name file           fallback
    {"/class/thermal/thermal_zone*/temp", thermal_name_path, "thermal_zone"},
    {"/class/hwmon/hwmon*/temp*_input", hwmon_label_path, "hwmon"},
};

// The root is literal text, not a pattern.
std::string escape_glob(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::vector<std::string> sorted_matches(const std::string& pattern) {
  std::vector<std::string> matches;
  glob_t found{};
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc; ++i) matches.emplace_back(found.gl_pathv[i]);
  }
  globfree(&found);
  return matches;
}

void fill_slot(SensorSlot& slot, const std::string& name, const std::string& path, double reading) {
  std::snprintf(slot.name, sizeof slot.name, "%s", name.c_str());
  std::snprintf(slot.path, sizeof slot.path, "%s", path.c_str());
  slot.first_reading = reading;
}

size_t last_component_start(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == path.npos ? 0 : slash + 1;
}

}  // namespace

std::string thermal_name_path(const std::string& sensor_path) {
  return sensor_path.substr(0, last_component_start(sensor_path)) + "type";
}

std::string hwmon_label_path(const std::string& sensor_path) {
  std::string label = sensor_path;
  const size_t input = label.find("_input", last_component_start(label));
  if (input != label.npos) label.replace(input, 6, "_label");
  return label;
}

int discover_sensors(const std::string& sysfs_root, SensorSlot* slots, int capacity) {
  int filled = 0;
  for (const SensorKind& kind : sensor_kinds) {
    if (filled >= capacity) break;
    for (const std::string& path : sorted_matches(escape_glob(sysfs_root) + kind.pattern)) {
      if (filled >= capacity) break;
      const std::optional<double> reading = read_sensor_celsius(path);
      if (!reading) continue;
      std::string name = read_name_file(kind.name_path(path));
      if (name.empty()) name = kind.fallback_name;
      fill_slot(slots[filled++], name, path, *reading);
    }
  }
  return filled;
}
