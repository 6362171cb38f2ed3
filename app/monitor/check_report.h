#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/monitor/sensor_level.h"
#include "app/monitor/temperature_units.h"

// --check: one line and an exit status in the monitoring-plugins convention (Nagios,
// Icinga, Zabbix, Sensu read both).

struct CheckedSensor {
  std::string name;                // as shown
  std::optional<double> celsius;   // the last ok reading; empty when none
  std::optional<double> high, crit;
  SensorLevel level = SensorLevel::unknown;
};

enum class CheckStatus { ok = 0, warning = 1, critical = 2, unknown = 3 };

struct CheckReport {
  CheckStatus status = CheckStatus::unknown;
  // "HEATSTRIP OK - <summary> | '<name>'=<value>;<high>;<crit> …", without a newline.
  std::string line;
};

// The plugin's answer: CRITICAL when any sensor is at crit, WARNING when any is high,
// UNKNOWN when there is no sensor or none has a reading, OK otherwise.
CheckReport check_report(const std::vector<CheckedSensor>& sensors, TemperatureUnit unit);

// A perfdata label: in single quotes, a quote inside doubled; '=' and the characters
// that would end the line or the perfdata become '_'.
std::string perfdata_label(const std::string& name);
