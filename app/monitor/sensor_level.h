#pragma once
#include <optional>
#include <string_view>

#include "app/sensors/sensor_limits.h"

// A sensor's level against its limits, and the alarms it raises: one small state machine
// per sensor, fed each reading.

enum class SensorLevel { unknown, normal, high, crit };
// "unknown", "normal", "high", "crit".
std::string_view level_name(SensorLevel level);

// The limit a level starts at: high's, and crit's or else emergency's (a chip with an
// emergency limit but no crit is still critical there). Empty for normal and unknown,
// or when the sensor has none.
std::optional<Limit> level_limit(const SensorLimits& limits, SensorLevel level);

// What --on-alarm and the window hear of: a rise that held, or the fall back from one.
struct LevelEvent {
  enum class Kind { alarm, fall_back };
  Kind kind = Kind::alarm;
  SensorLevel level = SensorLevel::normal;  // risen to (high, crit) or fallen back to (high, normal)
  double celsius = 0;                       // the reading that made it
  double limit = 0;                         // the limit crossed: of the level risen to or fallen from
  bool operator==(const LevelEvent&) const = default;
};

// Readings a rise must hold for before it is an alarm: one odd reading is no alarm.
inline constexpr int alarm_readings = 2;

struct LevelTracker {
  SensorLevel level = SensorLevel::unknown;    // from the last ok reading
  SensorLevel alarmed = SensorLevel::normal;   // the highest level an alarm was raised for
  int readings_at_high = 0;                    // consecutive ok readings at high or above
  int readings_at_crit = 0;
};

/* Levels */
// The level of a reading for a sensor now at `current`: a level is entered at its limit
// and left only below limit - hysteresis (the kernel's, else default_hysteresis_celsius).
// Unknown without a high, crit or emergency limit.
SensorLevel level_of(double celsius, const SensorLimits& limits, SensorLevel current);

// Feeds the tracker one reading: `ok_reading` is empty for one that is not a real
// temperature (asleep, stalled, unavailable, implausible), which leaves everything as it
// was. Returns the alarm or fall back this reading made, if any.
std::optional<LevelEvent> advance_level(LevelTracker& tracker, const SensorLimits& limits,
                                        std::optional<double> ok_reading);
