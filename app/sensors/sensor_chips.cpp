/*
 * Groups a flat sensor list into chips by directory, and maps what a chip's read returns back to
 * single sensors. A chip's inputs, its sensor indexes and the values of its read run in parallel:
 * position k is the same sensor in each, so code that drops or adds an entry must do it in all of
 * them.
 */
#include "app/sensors/sensor_chips.h"

#include <map>

namespace {

std::string title_of(const SensorRecord& sensor) {
  const std::string_view dir = dir_name(sensor);
  const std::string& name = sensor.source == SensorSource::hwmon ? sensor.chip_name : sensor.label;
  return name.empty() ? std::string(dir) : name + " (" + std::string(dir) + ")";
}

}  // namespace

std::vector<SensorChip> chips_of(const std::vector<SensorRecord>& sensors) {
  std::vector<SensorChip> chips;
  std::map<std::string, size_t> by_dir;
  for (size_t i = 0; i < sensors.size(); ++i) {
    const SensorRecord& sensor = sensors[i];
    // An existing entry is left alone, so chips.size() becomes the index only for a directory not
    // met before.
    const auto [at, added] = by_dir.emplace(sensor.dir, chips.size());
    if (added) {
      SensorChip chip;
      chip.key = sensor.dir;
      chip.title = title_of(sensor);
      if (sensor.source == SensorSource::hwmon) chip.files.power_dir = sensor.dir;
      chip.files.thermal_zone = sensor.source == SensorSource::thermal_zone;
      chips.push_back(std::move(chip));
    }
    SensorChip& chip = chips[at->second];
    chip.files.inputs.emplace_back(sensor.path);
    chip.sensors.push_back(int(i));
  }
  return chips;
}

bool keep_only(SensorChip& chip, const std::vector<int>& new_index) {
  size_t kept = 0;
  for (size_t k = 0; k < chip.sensors.size(); ++k) {
    const int index = new_index[size_t(chip.sensors[k])];
    if (index < 0) continue;
    // kept never passes k, so no entry is overwritten before it was looked at.
    chip.files.inputs[kept] = std::move(chip.files.inputs[k]);
    chip.sensors[kept] = index;
    ++kept;
  }
  chip.files.inputs.resize(kept);
  chip.sensors.resize(kept);
  return kept > 0;
}

ChipRead chip_read_for(const SensorChip& chip) {
  ChipRead read;
  read.values.resize(chip.sensors.size());
  return read;
}

FirstReading first_reading_of(const ChipRead& read, size_t k) {
  // Kept apart from a failed read, which has no value either.
  if (read.asleep) return {std::nullopt, true};
  return {read.values[k], false};
}
