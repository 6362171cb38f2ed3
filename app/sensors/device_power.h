#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "app/sensors/sensor_files.h"

// The runtime power management of the device an hwmon chip sits on, as sysfs shows it in
// CHIP/device/power/ and, for a PCI device, CHIP/device/power_state. (The hwmon class
// device's own power/ always says "unsupported".) Reading these files never wakes the
// device; reading one of its sensors may: amdgpu's hwmon takes a runtime-PM reference
// (pm_runtime_get_sync) for every read, so a suspended discrete GPU spins up for it.

/* Decisions */
// "suspended" or "suspending", or a PCI power state of D3hot or D3cold: the device
// sleeps and its inputs stay closed. Anything else ("active", "resuming", "unsupported",
// D0, "unknown", a missing file) is awake.
bool device_asleep(std::string_view runtime_status, std::string_view power_state);
// The device may suspend itself when idle: it has runtime PM (a status other than
// "unsupported"; none without the file) and may use it ("auto" control; "on" forbids it,
// as the PCI core does for most devices until a power tool allows it).
bool may_suspend(std::string_view runtime_status, std::string_view control);
// How often a device that may suspend is read at most: never so often that the reads keep
// it awake, twice its autosuspend delay, and no more often than every 10 s.
double sleeper_period_s(double interval_s, double autosuspend_delay_s);

/* The files */
// What a chip's device says of its power: found once when the chip is discovered, its
// status read again before every reading of the chip's inputs.
struct DevicePower {
  SensorFile runtime_status;
  SensorFile power_state;  // no path: not a PCI device
  bool may_suspend = false;
  double autosuspend_delay_s = 0;  // 0 when it has none
};
// The power files of the device of the hwmon chip in chip_dir; nullopt when the chip has
// no device, or its device no runtime PM ("unsupported" or no runtime_status): its inputs
// are then read as they are.
std::optional<DevicePower> find_device_power(const std::string& chip_dir);
// Whether the device sleeps now.
bool read_device_asleep(DevicePower& power);
