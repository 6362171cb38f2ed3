#pragma once
#include <string>
#include <vector>

#include "app/sensors/chip_read.h"
#include "app/sensors/sensor_record.h"

// The sensors of a list grouped by what one read covers (chip_read.h): an hwmon chip's
// inputs together, each thermal zone on its own.

struct SensorChip {
  std::string key;    // the chip's directory: no two reads of it at once
  std::string title;  // "amdgpu (hwmon1)", "acpitz (thermal_zone0)": what notices call it
  ChipFiles files;
  std::vector<int> sensors;  // the list's index of each input, in the files' order
};

// In the order of the list's first sensor of each chip. Nothing is opened yet.
std::vector<SensorChip> chips_of(const std::vector<SensorRecord>& sensors);
// Keeps only the inputs whose sensor has a new index (new_index[old] >= 0) and renumbers
// them; false when none is left.
bool keep_only(SensorChip& chip, const std::vector<int>& new_index);

// A read of every input of the chip, ready to be handed to a reader.
ChipRead chip_read_for(const SensorChip& chip);
// What the read gave input k as a first reading.
FirstReading first_reading_of(const ChipRead& read, size_t k);
