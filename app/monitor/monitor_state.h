#pragma once
#include <string>
#include <vector>

#include "app/sensors/sensor_choice.h"

/* Limits */
constexpr int max_sensors = 32;
constexpr int max_samples = 64;
constexpr int max_interval_s = 3600;  // seconds between readings
constexpr int zone_name_size = 96;     // 95 characters and the terminating zero
constexpr int sensor_path_size = 512;  // 511 characters and the terminating zero

// The report's input tables: one name per zone, one row of readings (degrees C) per zone.
using ZoneName = char[zone_name_size];
using SampleRow = double[max_samples];

struct SensorSlot {
  char name[zone_name_size] = {};
  char path[sensor_path_size] = {};
  double first_reading = 0;  // stands in for later readings that fail
};

struct Zone {
  std::string name;
  std::vector<double> history;  // degrees C, oldest first
};

struct MonitorState {
  std::vector<Zone> zones;
  int zone_count = 0;
  int samples_wanted = 5;
  int interval_s = 1;
  int samples_taken = 0;
  bool live = false;
  double next_due = 0;  // monotonic seconds
  std::string summary;  // empty: no report yet
  // What the command line asked of discovery; set once by the entry.
  SensorChoice sensor_choice;

  SensorSlot slots[max_sensors];
  ZoneName names[max_sensors] = {};
  SampleRow samples[max_sensors] = {};
};

/* The process-wide instance */
MonitorState& monitor_state();
