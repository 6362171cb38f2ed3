/*
 * Lists the temperature sensors below a sysfs root: thermal zones, and hwmon chips with their
 * inputs, each with its path and name. Temperature files are found by glob pattern but not read;
 * just the name files beside them are. The zones are scanned first, because the chip scan needs
 * their directories to tell which chips mirror a zone. Nothing is kept between scans.
 */
#include "app/sensor_inventory.h"

#include <glob.h>

#include "app/mirror_rule.h"
#include "app/sensor_files.h"

namespace {

std::string last_component(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == path.npos ? path : path.substr(slash + 1);
}

size_t last_component_start(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == path.npos ? 0 : slash + 1;
}

std::string parent_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == path.npos ? std::string() : path.substr(0, slash);
}

std::vector<FoundZone> scan_zones(const std::string& sysfs_root) {
  std::vector<FoundZone> zones;
  for (const std::string& path : sorted_matches(escape_glob(sysfs_root) + "/class/thermal/thermal_zone*/temp")) {
    zones.push_back({last_component(parent_of(path)), path, read_name_file(thermal_name_path(path))});
  }
  return zones;
}

std::vector<FoundInput> scan_inputs(const std::string& dir) {
  std::vector<FoundInput> inputs;
  for (const std::string& path : sorted_matches(escape_glob(dir) + "/temp*_input")) {
    std::string stem = last_component(path);
    // The glob pattern guarantees "_input" is present, so find cannot return npos here:
    // "temp1_input" becomes "temp1".
    stem.resize(stem.find("_input"));
    inputs.push_back({stem, path, read_name_file(hwmon_label_path(path))});
  }
  return inputs;
}

std::string chip_name(const std::string& hwmon_dir) {
  const std::string own = read_name_file(hwmon_dir + "/name");
  return own.empty() ? read_name_file(hwmon_dir + "/device/name") : own;
}

std::vector<FoundChip> scan_chips(const std::string& sysfs_root, const std::vector<FoundZone>& zones) {
  std::vector<std::string> zone_devices;
  // Class entries are symlinks, so the zone directories are resolved to be comparable with a
  // chip's resolved device path.
  for (const FoundZone& zone : zones) zone_devices.push_back(resolved_path(parent_of(zone.path)));

  std::vector<FoundChip> chips;
  for (const std::string& dir : sorted_matches(escape_glob(sysfs_root) + "/class/hwmon/hwmon*")) {
    std::vector<FoundInput> inputs = scan_inputs(dir);
    // Some drivers put their inputs under device/ instead. That place is tried when the chip's own
    // directory has none, so the two are not mixed; a chip without inputs in either is left out.
    if (inputs.empty()) inputs = scan_inputs(dir + "/device");
    if (inputs.empty()) continue;
    FoundChip chip{last_component(dir), chip_name(dir), chip_device_path(dir), false, std::move(inputs)};
    // Set after construction, as the rule needs the device path the initializer has just filled
    // in.
    chip.mirrors_zone = mirrors_thermal_zone(chip.device, zone_devices);
    chips.push_back(std::move(chip));
  }
  return chips;
}

}  // namespace

std::string thermal_name_path(const std::string& sensor_path) {
  return sensor_path.substr(0, last_component_start(sensor_path)) + "type";
}

std::string hwmon_label_path(const std::string& sensor_path) {
  std::string label = sensor_path;
  // Searching from the last component leaves a directory with "_input" in its name alone.
  const size_t input = label.find("_input", last_component_start(label));
  if (input != label.npos) label.replace(input, 6, "_label");
  return label;
}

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
  // Without GLOB_NOSORT the matches come in text order, so "thermal_zone10" precedes
  // "thermal_zone2". No match is a nonzero result and gives an empty list.
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc; ++i) matches.emplace_back(found.gl_pathv[i]);
  }
  globfree(&found);
  return matches;
}

SensorInventory scan_sensor_tree(const std::string& sysfs_root) {
  SensorInventory inventory;
  inventory.zones = scan_zones(sysfs_root);
  inventory.chips = scan_chips(sysfs_root, inventory.zones);
  return inventory;
}
