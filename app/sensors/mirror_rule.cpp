/*
 * Resolves sysfs paths and marks the hwmon inputs whose device is a thermal zone, by comparing
 * resolved directories. Records are changed in place, and their device fields must be filled in
 * beforehand.
 */
#include "app/sensors/mirror_rule.h"

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <cstdlib>

std::string resolved_path(const std::string& path) {
  char resolved[PATH_MAX];
  if (!realpath(path.c_str(), resolved)) return path;
  return resolved;
}

std::string chip_device_path(const std::string& hwmon_dir) {
  struct stat info {};
  const std::string device = hwmon_dir + "/device";
  // stat follows the device symlink, so a link to a directory counts as one.
  if (stat(device.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return resolved_path(device);
  return resolved_path(hwmon_dir);
}

void mark_zone_mirrors(std::vector<SensorRecord>& records) {
  std::vector<std::string> zone_devices;
  bool zones_resolved = false;
  for (SensorRecord& input : records) {
    if (input.source != SensorSource::hwmon) continue;
    // Resolving every zone is only worth it once a chip's device looks like a zone.
    if (!last_component(input.device).starts_with("thermal_zone")) continue;
    if (!zones_resolved) {
      for (const SensorRecord& zone : records) {
        if (zone.source == SensorSource::thermal_zone) zone_devices.push_back(resolved_path(zone.dir));
      }
      zones_resolved = true;
    }
    // Whole paths are compared, so input.device must already be resolved, as chip_device_path
    // returns it. The flag is overwritten either way.
    input.mirrors_zone = std::find(zone_devices.begin(), zone_devices.end(), input.device) != zone_devices.end();
  }
}
