/*
 * Finds the sysfs power files of a chip's device and decides from their words whether it sleeps,
 * whether it may suspend and how often to read it. find_device_power runs once; read_device_asleep
 * then rereads the files it stored.
 */
#include "app/sensors/device_power.h"

#include <unistd.h>

#include <algorithm>

namespace {

constexpr double least_sleeper_period_s = 10;

}  // namespace

bool device_asleep(std::string_view runtime_status, std::string_view power_state) {
  return runtime_status == "suspended" || runtime_status == "suspending" || power_state == "D3hot" ||
         power_state == "D3cold";
}

bool may_suspend(std::string_view runtime_status, std::string_view control) {
  // A control word that is empty counts as permission, since just "on" forbids suspending.
  return !runtime_status.empty() && runtime_status != "unsupported" && control != "on";
}

double sleeper_period_s(double interval_s, double autosuspend_delay_s) {
  // With a 2 s interval, a 5 s delay gives max(2, 10, 10) = 10 s and a 15 s delay gives 30 s.
  return std::max({interval_s, 2 * autosuspend_delay_s, least_sleeper_period_s});
}

std::optional<DevicePower> find_device_power(const std::string& chip_dir) {
  const std::string device = chip_dir + "/device";
  DevicePower power;
  power.runtime_status = SensorFile(device + "/power/runtime_status");
  const std::string status = read_word(power.runtime_status);
  // Without runtime PM the device is never suspended while the machine runs.
  if (status.empty() || status == "unsupported") return std::nullopt;
  // When the file is missing the path stays empty, which read_device_asleep takes as nothing to
  // read.
  if (access((device + "/power_state").c_str(), F_OK) == 0) power.power_state = SensorFile(device + "/power_state");
  SensorFile control(device + "/power/control"), delay(device + "/power/autosuspend_delay_ms");
  power.may_suspend = may_suspend(status, read_word(control));
  // Negative (autosuspend off) or unreadable (EIO without autosuspend): no delay.
  if (const std::optional<long> ms = read_integer(delay); ms && *ms > 0) power.autosuspend_delay_s = double(*ms) / 1000;
  return power;
}

bool read_device_asleep(DevicePower& power) {
  if (device_asleep(read_word(power.runtime_status), "")) return true;
  return !power.power_state.path().empty() && device_asleep("", read_word(power.power_state));
}
