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
// No limits yet, and levels that know nothing, for a run of this many sensors.
void start_levels(RunLevels& levels, size_t sensors);
// A sensor's limits as its files gave them (read at discovery, and again now and then),
// then the user's --limit overrides by the name it is shown with. Its level stays.
void set_limits(RunLevels& levels, size_t sensor, SensorLimits limits, const std::string& shown_name,
                const std::vector<LimitOverride>& overrides);

/* Readings */
// Feeds each sensor's reading to its level: only an ok reading taken in this sample moves
// it; one held over, or without a real temperature, leaves it.
std::vector<SensorLevelEvent> advance_levels(RunLevels& levels, std::span<const Reading> readings);
SensorLevel level_at(const RunLevels& levels, size_t sensor);
bool any_at_crit(const RunLevels& levels);
