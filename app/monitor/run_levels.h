#pragma once
#include <span>
#include <string>
#include <vector>

#include "app/cli/limit_option.h"
#include "app/monitor/sample_table.h"
#include "app/monitor/sensor_level.h"
#include "app/sensors/sensor_record.h"

// Every sensor's limits and level over a run, in the run's order of sensors.

struct RunLevels {
  std::vector<SensorLimits> limits;
  std::vector<LevelTracker> trackers;
};

// An alarm or fall back of one of the run's sensors.
struct SensorLevelEvent {
  size_t sensor = 0;  // its place in the run
  LevelEvent event;
};

/* Limits */
// The sensor's limit files, checked against its first reading, then the user's --limit
// overrides by the name it is shown with.
SensorLimits sensor_limits(const SensorRecord& sensor, const std::vector<LimitOverride>& overrides);
// Limits for every sensor, and levels that know nothing yet.
void start_levels(RunLevels& levels, const std::vector<SensorRecord>& sensors,
                  const std::vector<LimitOverride>& overrides);

/* Readings */
// Feeds each sensor's reading to its level; a reading that did not happen leaves it.
std::vector<SensorLevelEvent> advance_levels(RunLevels& levels, std::span<const Millidegrees> readings);
SensorLevel level_at(const RunLevels& levels, size_t sensor);
bool any_at_crit(const RunLevels& levels);
