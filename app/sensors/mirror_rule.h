#pragma once
#include <string>
#include <vector>

#include "app/sensors/sensor_record.h"

// The kernel's generic thermal layer (drivers/thermal/thermal_hwmon.c) registers one
// hardware monitor per zone type, with the first zone of that type as its parent device;
// each of its inputs reads one of those zones again. Such an hwmon shows itself in sysfs by
// that parent: hwmonN/device is a thermal zone's own directory, and hwmonN sits inside it
// (/sys/devices/virtual/thermal/thermal_zoneM/hwmonN). No other driver puts a hardware
// monitor below a thermal zone, so every input of such a chip is a mirror.

/* Mirrors */
// Sets mirrors_zone of every hwmon input whose device is one of the records' zones; needs
// the devices of read_naming_facts.
void mark_zone_mirrors(std::vector<SensorRecord>& records);

/* Resolving */
// The path with every symlink resolved; the path itself when it cannot be resolved.
std::string resolved_path(const std::string& path);
// hwmonN/device resolved, or hwmonN itself when it has no device (a virtual hwmon).
std::string chip_device_path(const std::string& hwmon_dir);
