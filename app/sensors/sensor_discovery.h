#pragma once
#include <string>
#include <vector>

#include "app/sensors/sensor_record.h"

// Which sensors a run shows and under what names, as the command line asked.
struct SensorChoice {
  // Each physical sensor once, under a name that tells it apart (--distinct).
  bool distinct = false;
  // Shell globs matched against the name a sensor would be shown with (--hide).
  std::vector<std::string> hidden_patterns;
};

/* Hiding */
bool is_hidden(const SensorChoice& choice, const std::string& shown_name);

/* Discovery */
// Every readable sensor under sysfs_root that the choice shows, at most `capacity`, each
// named and with its first reading; path and name cut to fit the run's slots. Plain: the
// thermal zones, then the hardware-monitor inputs, each in glob order. Distinct: in
// natural order without the zones' mirrors. Hidden sensors are never read and, like
// unreadable ones, take no place; `hidden`, when given, is set to how many the hiding
// left out before the capacity was reached.
std::vector<SensorRecord> discover_sensors(const std::string& sysfs_root, const SensorChoice& choice = {},
                                           int capacity = max_sensors, int* hidden = nullptr);
