/*
 * Keeps the sensors' limits and level trackers in two parallel vectors indexed by place in the
 * run. start_levels sizes both, so it has to come before set_limits, which ignores a place out of
 * range, and before advance_levels, which collects an event whenever advance_level returns one.
 */
#include "app/monitor/run_levels.h"

void start_levels(RunLevels& levels, size_t sensors) {
  levels.limits.assign(sensors, SensorLimits{});
  levels.trackers.assign(sensors, LevelTracker{});
}

void set_limits(RunLevels& levels, size_t sensor, SensorLimits limits, const std::string& shown_name,
                const std::vector<LimitOverride>& overrides) {
  if (sensor >= levels.limits.size()) return;
  // The overrides go onto the copy passed in, so limits read again from the files get them anew
  // before they are stored.
  apply_limit_overrides(overrides, shown_name, limits);
  levels.limits[sensor] = std::move(limits);
}

std::vector<SensorLevelEvent> advance_levels(RunLevels& levels, std::span<const Reading> readings) {
  std::vector<SensorLevelEvent> events;
  // Readings and trackers may differ in number; the surplus of either is left alone.
  const size_t sensors = std::min(readings.size(), levels.trackers.size());
  for (size_t i = 0; i < sensors; ++i) {
    // A reading held over was fed when it was taken: twice would make one reading an alarm.
    const std::optional<double> ok_reading = readings[i].carried ? std::nullopt : ok_celsius(readings[i]);
    if (std::optional<LevelEvent> event = advance_level(levels.trackers[i], levels.limits[i], ok_reading)) {
      events.push_back({i, *event});
    }
  }
  return events;
}

SensorLevel level_at(const RunLevels& levels, size_t sensor) {
  return sensor < levels.trackers.size() ? levels.trackers[sensor].level : SensorLevel::unknown;
}

bool any_at_crit(const RunLevels& levels) {
  for (const LevelTracker& tracker : levels.trackers) {
    if (tracker.level == SensorLevel::crit) return true;
  }
  return false;
}
