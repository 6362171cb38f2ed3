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
  if (stat(device.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) return resolved_path(device);
  return resolved_path(hwmon_dir);
}

bool mirrors_thermal_zone(const std::string& chip_device, const std::vector<std::string>& zone_devices) {
  return std::find(zone_devices.begin(), zone_devices.end(), chip_device) != zone_devices.end();
}
