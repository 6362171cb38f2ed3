#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/sensors/sensor_limits.h"

// --limit PATTERN:KIND=VALUE[,KIND=VALUE…]: limits of the user's own for the sensors whose
// shown name matches a glob, as --hide matches; they set or override the machine's.

struct LimitOverride {
  std::string pattern;
  std::optional<double> high, crit;  // degrees C
  bool operator==(const LimitOverride&) const = default;
};

/* Parsing */
// Appends the override `value` gives, or says what is wrong with it (a usage error) and
// appends nothing. KIND is high or crit; VALUE is degrees C, or with a C or F suffix
// ("80", "80.5C", "176F").
std::optional<std::string> add_limit_override(std::vector<LimitOverride>& overrides, const std::string& value);

/* Applying */
// The limits of the sensor shown as `shown_name` with every matching override applied in
// order, so later ones win. A limit set here has no kernel hysteresis.
void apply_limit_overrides(const std::vector<LimitOverride>& overrides, const std::string& shown_name,
                           SensorLimits& limits);
