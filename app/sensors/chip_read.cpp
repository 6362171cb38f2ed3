#include "app/sensors/chip_read.h"

#include <chrono>

void read_chip(ChipFiles& chip, ChipRead& read) {
  if (!chip.power_looked_up && !chip.power_dir.empty()) chip.power = find_device_power(chip.power_dir);
  chip.power_looked_up = true;
  read.asleep = chip.power && read_device_asleep(*chip.power);
  if (read.asleep || !read.read_inputs) return;
  const auto start = std::chrono::steady_clock::now();
  for (size_t i = 0; i < chip.inputs.size() && i < read.values.size(); ++i) read.values[i] = read_integer(chip.inputs[i]);
  read.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
