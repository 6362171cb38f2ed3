#pragma once
#include <string>
#include <vector>

// The kernel's generic thermal layer (drivers/thermal/thermal_hwmon.c) registers one
// hardware monitor per zone type, with the first zone of that type as its parent device;
// each of its inputs reads one of those zones again. Such an hwmon shows itself in sysfs by
// that parent: hwmonN/device is a thermal zone's own directory, and hwmonN sits inside it
// (/sys/devices/virtual/thermal/thermal_zoneM/hwmonN). No other driver puts a hardware
// monitor below a thermal zone, so every input of such a chip is a mirror.

/* Mirrors */
// zone_devices: the resolved directories of the thermal zones.
bool mirrors_thermal_zone(const std::string& chip_device, const std::vector<std::string>& zone_devices);

/* Resolving */
// The path with every symlink resolved; the path itself when it cannot be resolved.
std::string resolved_path(const std::string& path);
// hwmonN/device resolved, or hwmonN itself when it has no device (a virtual hwmon).
std::string chip_device_path(const std::string& hwmon_dir);
