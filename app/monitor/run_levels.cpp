#include "app/monitor/run_levels.h"

SensorLimits sensor_limits(const SensorRecord& sensor, const std::vector<LimitOverride>& overrides) {
  const RawLimits raw =
      sensor.source == SensorSource::hwmon ? read_hwmon_limits(sensor.path) : read_zone_limits(sensor.dir);
  SensorLimits limits = check_limits(raw, sensor.first_reading);
  apply_limit_overrides(overrides, sensor.name, limits);
  return limits;
}

void start_levels(RunLevels& levels, const std::vector<SensorRecord>& sensors,
                  const std::vector<LimitOverride>& overrides) {
  levels.limits.clear();
  for (const SensorRecord& sensor : sensors) levels.limits.push_back(sensor_limits(sensor, overrides));
  levels.trackers.assign(sensors.size(), LevelTracker{});
}

std::vector<SensorLevelEvent> advance_levels(RunLevels& levels, std::span<const Millidegrees> readings) {
  std::vector<SensorLevelEvent> events;
  const size_t sensors = std::min(readings.size(), levels.trackers.size());
  for (size_t i = 0; i < sensors; ++i) {
    std::optional<double> ok_reading;
    if (readings[i] != no_reading) ok_reading = celsius(readings[i]);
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
