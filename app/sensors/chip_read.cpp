/*
 * Reads one chip into the caller's ChipRead: whether its device sleeps, then the input values,
 * then the limits if asked for. The power files found by the first call stay in the ChipFiles for
 * later ones.
 */
#include "app/sensors/chip_read.h"

#include <chrono>

namespace {

std::optional<double> celsius_of(const std::optional<long>& value) {
  if (!value) return std::nullopt;
  return double(*value) / 1000.0;
}

RawLimits read_limits_of(const ChipFiles& chip, const SensorFile& input) {
  if (!chip.thermal_zone) return read_hwmon_limits(input.path());
  const std::string& path = input.path();
  return read_zone_limits(path.substr(0, path.rfind('/')));
}

void read_limits(const ChipFiles& chip, ChipRead& read) {
  read.limits.clear();
  for (size_t i = 0; i < chip.inputs.size() && i < read.values.size(); ++i) {
    read.limits.push_back(check_limits(read_limits_of(chip, chip.inputs[i]), celsius_of(read.values[i])));
  }
}

}  // namespace

void read_chip(ChipFiles& chip, ChipRead& read) {
  if (!chip.power_looked_up && !chip.power_dir.empty()) chip.power = find_device_power(chip.power_dir);
  // Set even when nothing was found, so a chip without runtime PM is not searched again at each
  // read.
  chip.power_looked_up = true;
  read.asleep = chip.power && read_device_asleep(*chip.power);
  // Leaving here keeps values, limits and seconds as the caller passed them, possibly from an
  // earlier read.
  if (read.asleep || !read.read_inputs) return;
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < chip.inputs.size() && i < read.values.size(); ++i) read.values[i] = read_integer(chip.inputs[i]);
  read.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Not timed: a chip is slow or not by its readings.
  if (read.read_limits) read_limits(chip, read);
}
