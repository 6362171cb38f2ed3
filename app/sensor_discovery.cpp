/*
 * Fills the caller's slots with the sensors that can be read right now. The scanned tree is turned
 * into candidates, which are then filtered by the choice, by a trial reading and by capacity, in
 * the candidates' order.
 */
#include "app/sensor_discovery.h"

#include <cstdio>

#include "app/sensor_files.h"
#include "app/sensor_naming.h"

namespace {

void fill_slot(SensorSlot& slot, const std::string& name, const std::string& path, double reading) {
  // snprintf cuts an overlong text to the array's size and still terminates it.
  std::snprintf(slot.name, sizeof slot.name, "%s", name.c_str());
  std::snprintf(slot.path, sizeof slot.path, "%s", path.c_str());
  slot.first_reading = reading;
}

}  // namespace

int discover_sensors(const std::string& sysfs_root, SensorSlot* slots, int capacity) {
  return discover_sensors(sysfs_root, SensorChoice{}, slots, capacity);
}

int discover_sensors(const std::string& sysfs_root, const SensorChoice& choice, SensorSlot* slots, int capacity) {
  const SensorInventory inventory = scan_sensor_tree(sysfs_root);
  const std::vector<SensorCandidate> candidates =
      choice.distinct ? distinct_candidates(inventory) : plain_candidates(inventory);
  int filled = 0;
  for (const SensorCandidate& candidate : candidates) {
    if (filled >= capacity) break;
    if (is_hidden(choice, candidate.name)) continue;
    const std::optional<double> reading = read_sensor_celsius(candidate.path);
    if (!reading) continue;
    // Advances only for a sensor that gave a reading, so the slots have no gaps: if the second of
    // three candidates fails, the others fill slots 0 and 1 and the result is 2.
    fill_slot(slots[filled++], candidate.name, candidate.path, *reading);
  }
  return filled;
}
