#pragma once
#include <string>
#include <vector>

#include "app/sensors/sensor_files.h"

// The two values of every "sample" log row, read fresh from sysfs:
// [max_temp_millic, battery_percent]. Either is empty when nothing could be read.
// max_temp_millic: the highest thermal-zone reading, in millidegrees as the kernel gives it.
// battery_percent: the capacity of the first "BAT*" power supply that has a readable one.
std::vector<std::string> read_logged_values(const std::string& sysfs_root = default_sysfs_root);
