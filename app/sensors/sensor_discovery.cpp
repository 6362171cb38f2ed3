#include "app/sensors/sensor_discovery.h"

#include <fnmatch.h>

#include <algorithm>
#include <optional>

#include "app/sensors/mirror_rule.h"
#include "app/sensors/name_text.h"
#include "app/sensors/natural_order.h"
#include "app/sensors/sensor_files.h"
#include "app/sensors/sensor_naming.h"
#include "app/sensors/sensor_scan.h"

namespace {

// Every candidate named before any is read: a chip's name depends on the other chips.
std::vector<SensorRecord> distinct_candidates(const std::string& sysfs_root) {
  std::vector<SensorRecord> records = scan_sensor_tree(sysfs_root);
  read_naming_facts(records);
  mark_zone_mirrors(records);
  std::erase_if(records, [](const SensorRecord& record) { return record.mirrors_zone; });
  sort_in_natural_order(records);
  name_distinctly(records);
  return records;
}

}  // namespace

bool is_hidden(const SensorChoice& choice, const std::string& shown_name) {
  for (const std::string& pattern : choice.hidden_patterns) {
    if (fnmatch(pattern.c_str(), shown_name.c_str(), 0) == 0) return true;
  }
  return false;
}

std::vector<SensorRecord> discover_sensors(const std::string& sysfs_root, const SensorChoice& choice, int capacity,
                                           int* hidden) {
  // A plain name is read only for a sensor that needs it: one shown, or one to hide.
  std::vector<SensorRecord> candidates =
      choice.distinct ? distinct_candidates(sysfs_root) : scan_sensor_tree(sysfs_root);
  const bool hiding = !choice.hidden_patterns.empty();
  std::vector<SensorRecord> shown;
  int left_out = 0;
  for (SensorRecord& candidate : candidates) {
    if (int(shown.size()) >= capacity) break;
    // Hiding needs the name first, so that a hidden sensor is never read.
    if (hiding) {
      if (candidate.name.empty()) candidate.name = plain_name(candidate);
      if (is_hidden(choice, candidate.name)) {
        ++left_out;
        continue;
      }
    }
    const std::optional<double> reading = read_sensor_celsius(candidate.path);
    if (!reading) continue;
    if (candidate.name.empty()) candidate.name = plain_name(candidate);
    candidate.first_reading = *reading;
    cut_to_fit(candidate.name, longest_name);
    candidate.path.resize(std::min(candidate.path.size(), longest_sensor_path));
    shown.push_back(std::move(candidate));
  }
  if (hidden) *hidden = left_out;
  return shown;
}
