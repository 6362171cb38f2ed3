#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/monitor/sample_table.h"
#include "app/monitor/sensor_level.h"
#include "app/sensors/sensor_limits.h"
#include "app/sensors/sensor_record.h"

struct MonitorState;

// The state of every sensor after a reading, in Prometheus' text exposition format 0.0.4,
// for node_exporter's textfile collector to serve beside its own series (--prom-file):
//
//   # HELP heatstrip_last_reading_timestamp_seconds ...
//   # TYPE heatstrip_last_reading_timestamp_seconds gauge
//   heatstrip_last_reading_timestamp_seconds 1772366405.123
//   ...
//   heatstrip_temperature_celsius{sensor="k10temp Tctl",chip="k10temp",source="hwmon"} 57
//
// Families in the order of their names, each with its HELP and TYPE (every one a gauge),
// samples in the order of their sensor names and then of their other label; no
// timestamps. Five families:
//   heatstrip_last_reading_timestamp_seconds   Unix time of the reading written
//   heatstrip_sensor_state{sensor,state}       1 for the state of its last reading, 0 for
//                                              each other state
//   heatstrip_temperature_celsius{sensor,chip,source}  the last reading, only when ok
//   heatstrip_temperature_level{sensor}        0 normal, 1 high, 2 crit; none when unknown
//   heatstrip_temperature_limit_celsius{sensor,kind}   the kept high, crit, emergency
// A value is one a sensor file gave or a checked limit: never NaN, never made up.

struct PromSensor {
  std::string name;  // as shown: with --distinct its distinct name
  std::string chip;  // an input's hwmon chip name, a zone's type
  SensorSource source = SensorSource::thermal_zone;
  std::optional<double> celsius;  // its last reading; written only when that was ok
  SensorLimits limits;            // only the kept ones count
  SensorLevel level = SensorLevel::unknown;
  ReadingState state = ReadingState::unavailable;
};

struct PromSnapshot {
  std::vector<PromSensor> sensors;  // in the table's order
  std::int64_t time_ms = 0;         // when the reading was taken, ms since the epoch
};

std::string prom_text(const PromSnapshot& snapshot);

// A label value as the format wants it, without its quotes: \ " and a line feed escaped
// as \\ \" \n, and each byte that is not part of valid UTF-8 replaced by U+FFFD (the
// collector refuses a whole file over one such byte).
std::string prom_label_value(std::string_view text);

// The snapshot of the state's newest sample; chips holds each sensor's chip, in the
// state's order of sensors.
PromSnapshot prom_snapshot(const MonitorState& state, const std::vector<std::string>& chips);
