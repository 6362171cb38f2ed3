#pragma once
#include <string>

// Sensor trees for the benchmarks, made in a fresh directory under $TMPDIR (or /tmp):
// ROOT/class/thermal/thermal_zoneN/{temp,type} and ROOT/class/hwmon/hwmonN/tempK_{input,label}.
struct SysfsTreeShape {
  int thermal_zones = 0;
  int hwmon_inputs = 0;
  // Thermal zones whose temp file holds no number (discovery reads and skips them).
  int unreadable_zones = 0;
};

// Returns ROOT (give it to discovery as the sysfs root, or mount ROOT/class over
// /sys/class); empty when the directory cannot be made.
std::string make_sysfs_tree(const SysfsTreeShape& shape);
// Removes a tree made above.
void remove_sysfs_tree(const std::string& root);
// In a child about to exec the program: a mount namespace of its own (and a user namespace
// when not root) in which ROOT/class is bind-mounted over /sys/class. False when this
// machine does not allow it.
bool mount_fixture(const std::string& root);
