#include "app/sensors/sensor_discovery.h"

#include <cstdio>
#include <optional>

#include "app/sensors/sensor_files.h"
#include "app/sensors/sensor_naming.h"

namespace {

void fill_slot(SensorSlot& slot, const std::string& name, const std::string& path, double reading) {
  std::snprintf(slot.name, sizeof slot.name, "%s", name.c_str());
  std::snprintf(slot.path, sizeof slot.path, "%s", path.c_str());
  slot.first_reading = reading;
}

}  // namespace

int discover_sensors(const std::string& sysfs_root, SensorSlot* slots, int capacity) {
  return discover_sensors(sysfs_root, SensorChoice{}, slots, capacity);
}

int discover_sensors(const std::string& sysfs_root, const SensorChoice& choice, SensorSlot* slots, int capacity) {
  const SensorDetail detail = choice.distinct ? SensorDetail::names : SensorDetail::paths;
  const SensorInventory inventory = scan_sensor_tree(sysfs_root, detail);
  const std::vector<SensorCandidate> candidates =
      choice.distinct ? distinct_candidates(inventory) : plain_candidates(inventory);
  const bool hiding = !choice.hidden_patterns.empty();
  int filled = 0;
  for (const SensorCandidate& candidate : candidates) {
    if (filled >= capacity) break;
    // Hiding needs the name first, so that a hidden sensor is never read.
    std::optional<std::string> name;
    if (hiding) {
      name = shown_name(candidate);
      if (is_hidden(choice, *name)) continue;
    }
    const std::optional<double> reading = read_sensor_celsius(candidate.path);
    if (!reading) continue;
    if (!name) name = shown_name(candidate);
    fill_slot(slots[filled++], *name, candidate.path, *reading);
  }
  return filled;
}
