#pragma once
#include <string>
#include <vector>

// The kernel's generic thermal layer registers a hardware monitor for the zones of each
// type (drivers/thermal/thermal_hwmon.c, hwmon_device_register_for_thermal with the
// zone's device as parent): every input of that hwmon reads a zone's temperature again.
// Such an hwmon shows itself in sysfs by its parent: hwmonN/device is the zone's own
// directory (/sys/devices/virtual/thermal/thermal_zoneM, where hwmonN itself sits as a
// subdirectory). No other driver places a hardware monitor below a thermal zone.

/* Mirrors */
// zone_devices: the resolved directories of the thermal zones.
bool mirrors_thermal_zone(const std::string& chip_device, const std::vector<std::string>& zone_devices);

/* Resolving */
// The path with every symlink resolved; the path itself when it cannot be resolved.
std::string resolved_path(const std::string& path);
// hwmonN/device resolved, or hwmonN itself when it has no device (a virtual hwmon).
std::string chip_device_path(const std::string& hwmon_dir);
