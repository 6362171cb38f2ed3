/*
 * Lists the thermal zones and hwmon chips under a sysfs root from glob matches, and reads their
 * type, label and name files only when names are asked for. Zones are scanned before chips, since
 * a chip is compared with the zones' resolved directories to see whether it mirrors one.
 * Directories are escaped before they become part of a pattern, so only the wildcards written here
 * act as such.
 */
#include "app/sensors/sensor_inventory.h"

#include <glob.h>

#include "app/sensors/mirror_rule.h"
#include "app/sensors/sensor_files.h"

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

std::vector<FoundZone> scan_zones(const std::string& sysfs_root, SensorDetail detail) {
  std::vector<FoundZone> zones;
  for (const std::string& path : sorted_matches(escape_glob(sysfs_root) + "/class/thermal/thermal_zone*/temp")) {
    const bool named = detail == SensorDetail::names;
    zones.push_back({last_component(parent_of(path)), path, named ? read_name_file(thermal_name_path(path)) : ""});
  }
  return zones;
}

std::vector<FoundInput> scan_inputs(const std::string& dir, SensorDetail detail) {
  std::vector<FoundInput> inputs;
  for (const std::string& path : sorted_matches(escape_glob(dir) + "/temp*_input")) {
    std::string stem = last_component(path);
    // The pattern guarantees an "_input" in the file name, so find cannot fail here.
    stem.resize(stem.find("_input"));
    const bool named = detail == SensorDetail::names;
    inputs.push_back({stem, path, named ? read_name_file(hwmon_label_path(path)) : ""});
  }
  return inputs;
}

std::string chip_name(const std::string& hwmon_dir) {
  // The device's name file is read only when the chip's own is missing or empty.
  const std::string own = read_name_file(hwmon_dir + "/name");
  return own.empty() ? read_name_file(hwmon_dir + "/device/name") : own;
}

// Resolving every zone is only worth it once a chip's device looks like a zone.
class ZoneDevices {
 public:
  // Keeps a reference: the zones must outlive this object.
  explicit ZoneDevices(const std::vector<FoundZone>& zones) : zones_(zones) {}
  bool mirrored_by(const std::string& chip_device) {
    if (!last_component(chip_device).starts_with("thermal_zone")) return false;
    // Filled at the first chip that gets this far, then reused for later ones.
    if (resolved_.empty()) {
      for (const FoundZone& zone : zones_) resolved_.push_back(resolved_path(parent_of(zone.path)));
    }
    return mirrors_thermal_zone(chip_device, resolved_);
  }

 private:
  const std::vector<FoundZone>& zones_;
  std::vector<std::string> resolved_;
};

std::vector<FoundChip> scan_chips(const std::string& sysfs_root, const std::vector<FoundZone>& zones,
                                  SensorDetail detail) {
  ZoneDevices zone_devices(zones);
  std::vector<FoundChip> chips;
  for (const std::string& dir : sorted_matches(escape_glob(sysfs_root) + "/class/hwmon/hwmon*")) {
    std::vector<FoundInput> inputs = scan_inputs(dir, detail);
    if (inputs.empty()) inputs = scan_inputs(dir + "/device", detail);
    if (inputs.empty()) continue;
    FoundChip chip{last_component(dir), "", "", false, std::move(inputs)};
    // With paths only, name and device stay empty and mirrors_zone stays false.
    if (detail == SensorDetail::names) {
      chip.name = chip_name(dir);
      chip.device = chip_device_path(dir);
      chip.mirrors_zone = zone_devices.mirrored_by(chip.device);
    }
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
  // The search starts at the last component, so a directory with "_input" in its name is left as
  // it is.
  const size_t input = label.find("_input", last_component_start(label));
  if (input != label.npos) label.replace(input, 6, "_label");
  return label;
}

std::string escape_glob(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    // A root of /tmp/a[1] becomes /tmp/a\[1\], which matches that directory and not /tmp/a1.
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

std::vector<std::string> sorted_matches(const std::string& pattern) {
  std::vector<std::string> matches;
  glob_t found{};
  // No match and a failed glob both give an empty list. The order is that of the text, not of the
  // numbers: thermal_zone10 comes before thermal_zone2.
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc; ++i) matches.emplace_back(found.gl_pathv[i]);
  }
  globfree(&found);
  return matches;
}

SensorInventory scan_sensor_tree(const std::string& sysfs_root, SensorDetail detail) {
  SensorInventory inventory;
  inventory.zones = scan_zones(sysfs_root, detail);
  inventory.chips = scan_chips(sysfs_root, inventory.zones, detail);
  return inventory;
}
