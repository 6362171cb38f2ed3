/*
 * Turns a sysfs tree into the list of sensors a run shows. Candidates are scanned, named and
 * filtered by the hide globs; each chip left is read once, and keep_shown then drops what gave
 * nothing to show and stops at the capacity. First readings belong to candidates by index, so the
 * candidate list must not be reordered or shortened between the two steps.
 */
#include "app/sensors/sensor_discovery.h"

#include <fnmatch.h>

#include <algorithm>
#include <limits>

#include "app/sensors/mirror_rule.h"
#include "app/sensors/name_text.h"
#include "app/sensors/natural_order.h"
#include "app/sensors/sensor_chips.h"
#include "app/sensors/sensor_naming.h"
#include "app/sensors/sensor_scan.h"

namespace {

// Every candidate named before any is read: a chip's name depends on the other chips.
std::vector<SensorRecord> distinct_candidates(const std::string& sysfs_root) {
  std::vector<SensorRecord> records = scan_sensor_tree(sysfs_root);
  read_naming_facts(records);
  mark_zone_mirrors(records);
  // Mirrors go before the naming, so that they cannot influence the names of the sensors that
  // stay.
  std::erase_if(records, [](const SensorRecord& record) { return record.mirrors_zone; });
  sort_in_natural_order(records);
  name_distinctly(records);
  return records;
}

// The facts are read in the plain naming too: whether a reading is a temperature goes by
// the chip and the label.
std::vector<SensorRecord> plain_candidates(const std::string& sysfs_root) {
  std::vector<SensorRecord> records = scan_sensor_tree(sysfs_root);
  read_naming_facts(records);
  for (SensorRecord& record : records) record.name = plain_name(record);
  return records;
}

}  // namespace

bool is_hidden(const SensorChoice& choice, const std::string& shown_name) {
  for (const std::string& pattern : choice.hidden_patterns) {
    // Without flags, * also matches a slash or a leading dot.
    if (fnmatch(pattern.c_str(), shown_name.c_str(), 0) == 0) return true;
  }
  return false;
}

int run_capacity(const SensorChoice& choice) { return choice.distinct ? max_distinct_sensors : max_sensors; }

Candidates find_candidates(const std::string& sysfs_root, const SensorChoice& choice) {
  Candidates found;
  found.records = choice.distinct ? distinct_candidates(sysfs_root) : plain_candidates(sysfs_root);
  // Runs after the naming because the globs match the shown name. Counting inside the predicate
  // works because erase_if asks it once per record.
  std::erase_if(found.records, [&](const SensorRecord& record) {
    const bool hidden = is_hidden(choice, record.name);
    found.hidden += hidden ? 1 : 0;
    return hidden;
  });
  return found;
}

Discovery keep_shown(std::vector<SensorRecord> candidates, const std::vector<FirstReading>& first, bool keep_asleep,
                     int capacity) {
  Discovery kept;
  for (size_t i = 0; i < candidates.size(); ++i) {
    const bool shown = first[i].value || (keep_asleep && first[i].asleep);
    if (!shown) continue;
    // The loop goes on when full, to count the rest: with capacity 2 and candidates 0, 2, 3 and 5
    // shown, 0 and 2 are kept and not_held is 2.
    if (int(kept.sensors.size()) >= capacity) {
      ++kept.not_held;
      continue;
    }
    SensorRecord& sensor = candidates[i];
    sensor.first_reading =
        first[i].value ? double(*first[i].value) / 1000.0 : std::numeric_limits<double>::quiet_NaN();
    cut_to_fit(sensor.name, longest_name);
    sensor.path.resize(std::min(sensor.path.size(), longest_sensor_path));
    kept.sensors.push_back(std::move(sensor));
    kept.candidate_of.push_back(int(i));
  }
  return kept;
}

std::vector<SensorRecord> discover_sensors(const std::string& sysfs_root, const SensorChoice& choice, int capacity,
                                           int* hidden) {
  Candidates found = find_candidates(sysfs_root, choice);
  std::vector<SensorChip> chips = chips_of(found.records);
  std::vector<FirstReading> first(found.records.size());
  for (SensorChip& chip : chips) {
    ChipRead read = chip_read_for(chip);
    read_chip(chip.files, read);
    // Puts the values, grouped by chip, back in candidate order.
    for (size_t k = 0; k < chip.sensors.size(); ++k) first[size_t(chip.sensors[k])] = first_reading_of(read, k);
  }
  if (hidden) *hidden = found.hidden;
  // Sleeping devices keep a place only in the distinct naming.
  return keep_shown(std::move(found.records), first, choice.distinct, capacity).sensors;
}
