#pragma once
#include <optional>
#include <string>
#include <vector>

#include "app/sensors/chip_read.h"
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

/* Discovery, in two steps: the candidates, then what their first readings keep */
// How many sensors a run of the choice holds: the design's 32, or with --distinct 256.
int run_capacity(const SensorChoice& choice);

// Every sensor file under sysfs_root the choice would show, named, before any is read as
// a temperature. Plain: the thermal zones, then the hardware-monitor inputs, each in
// glob order. Distinct: in natural order without the zones' mirrors. Hidden sensors are
// left out and counted, and never read.
struct Candidates {
  std::vector<SensorRecord> records;
  int hidden = 0;
};
Candidates find_candidates(const std::string& sysfs_root, const SensorChoice& choice);

// The candidates a run shows, in order, at most `capacity`: each readable one with its
// first reading, and with keep_asleep one whose device slept (no first reading, NaN);
// names and paths cut to fit the run's slots. A candidate that could not be read takes no
// place, nor, without keep_asleep, one that slept.
struct Discovery {
  std::vector<SensorRecord> sensors;
  std::vector<int> candidate_of;  // per sensor, its index among the candidates
  int hidden = 0;
  int not_held = 0;  // shown sensors past the capacity
};
Discovery keep_shown(std::vector<SensorRecord> candidates, const std::vector<FirstReading>& first, bool keep_asleep,
                     int capacity);

// Both steps on this thread, each chip read once: every sensor the choice shows, at most
// `capacity`; `hidden`, when given, is set to how many the hiding left out.
std::vector<SensorRecord> discover_sensors(const std::string& sysfs_root, const SensorChoice& choice = {},
                                           int capacity = max_sensors, int* hidden = nullptr);
