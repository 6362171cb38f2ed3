/*
 * Turns a sensor's readings into levels and the levels into alarm events. level_of judges one
 * reading with hysteresis, starting from the level before it; advance_level keeps that level in
 * the tracker, counts how long a rise has held and returns an event when the alarmed level
 * changes. The comparisons rely on the enum's order, from unknown up to crit.
 */
#include "app/monitor/sensor_level.h"

namespace {

double fall_back_threshold(const Limit& limit) {
  return limit.celsius - limit.hysteresis.value_or(default_hysteresis_celsius);
}

// Whether a reading is at `level` or above, for a sensor now at `current`.
bool reaches(double celsius, const std::optional<Limit>& limit, SensorLevel level, SensorLevel current) {
  if (!limit) return false;
  if (celsius >= limit->celsius) return true;
  // With a limit of 80 and a hysteresis of 5, a reading of 77 stays high for a sensor already
  // high, but is normal for one coming from normal. A sensor at crit holds on to high in the same
  // way.
  return current >= level && celsius >= fall_back_threshold(*limit);
}

}  // namespace

std::string_view level_name(SensorLevel level) {
  switch (level) {
    case SensorLevel::unknown: return "unknown";
    case SensorLevel::normal: return "normal";
    case SensorLevel::high: return "high";
    case SensorLevel::crit: return "crit";
  }
  return "";
}

std::optional<Limit> level_limit(const SensorLimits& limits, SensorLevel level) {
  if (level == SensorLevel::high) return limits[LimitKind::high];
  if (level == SensorLevel::crit) return limits[LimitKind::crit] ? limits[LimitKind::crit] : limits[LimitKind::emergency];
  return std::nullopt;
}

SensorLevel level_of(double celsius, const SensorLimits& limits, SensorLevel current) {
  const std::optional<Limit> high = level_limit(limits, SensorLevel::high);
  const std::optional<Limit> crit = level_limit(limits, SensorLevel::crit);
  if (!high && !crit) return SensorLevel::unknown;
  // Crit is asked first, as a reading that reaches it has usually reached high too.
  if (reaches(celsius, crit, SensorLevel::crit, current)) return SensorLevel::crit;
  if (reaches(celsius, high, SensorLevel::high, current)) return SensorLevel::high;
  return SensorLevel::normal;
}

std::optional<LevelEvent> advance_level(LevelTracker& tracker, const SensorLimits& limits,
                                        std::optional<double> ok_reading) {
  // A missing reading neither adds to the counts nor breaks them.
  if (!ok_reading) return std::nullopt;
  const double celsius = *ok_reading;
  tracker.level = level_of(celsius, limits, tracker.level);
  if (tracker.level == SensorLevel::unknown) {
    // Limits that went away take their alarm with them: nothing is left to fall back from.
    tracker = LevelTracker{};
    return std::nullopt;
  }
  // A crit reading counts for both levels: high then crit raises a high alarm on the second
  // reading, and another crit reading raises the crit alarm.
  tracker.readings_at_high = tracker.level >= SensorLevel::high ? tracker.readings_at_high + 1 : 0;
  tracker.readings_at_crit = tracker.level == SensorLevel::crit ? tracker.readings_at_crit + 1 : 0;

  // A fall back is told at once, on a single reading, unlike a rise.
  if (tracker.level < tracker.alarmed) {
    // Looked up before alarmed is overwritten, since the event names the limit of the level left
    // behind.
    const std::optional<Limit> crossed = level_limit(limits, tracker.alarmed);
    tracker.alarmed = tracker.level;
    return LevelEvent{LevelEvent::Kind::fall_back, tracker.level, celsius, crossed ? crossed->celsius : 0};
  }
  SensorLevel risen = SensorLevel::normal;
  if (tracker.readings_at_crit >= alarm_readings) {
    risen = SensorLevel::crit;
  } else if (tracker.readings_at_high >= alarm_readings) {
    risen = SensorLevel::high;
  }
  // Staying at a level already alarmed raises nothing more.
  if (risen <= tracker.alarmed) return std::nullopt;
  tracker.alarmed = risen;
  return LevelEvent{LevelEvent::Kind::alarm, risen, celsius, level_limit(limits, risen)->celsius};
}
