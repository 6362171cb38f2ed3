#pragma once
#include <array>
#include <string>
#include <vector>

#include "app/monitor/run_plan.h"
#include "app/monitor/zone_report.h"
#include "app/sensors/sensor_discovery.h"

// A row of the sample table: one sensor's readings, degrees C in the order taken.
using SampleRow = std::array<double, max_samples>;

struct MonitorState {
  RunPlan plan;  // of the run under way or the last one, or of the example data shown
  // The sensors of the last discovery in the order shown: the run's slot table.
  std::vector<SensorRecord> sensors;
  int sensors_hidden = 0;  // how many of the sensors found --hide left out
  // Row i holds the readings of sensors[i]; the first samples_taken of each are taken.
  std::vector<SampleRow> samples;
  int samples_taken = 0;
  bool live = false;
  double next_due = 0;  // monotonic seconds
  std::string summary;  // empty: no report yet
  // The example data stands in for the run's zones until the next run starts.
  bool showing_example = false;
  // What the command line asked of discovery; set once at start.
  SensorChoice sensor_choice;
};

/* The zones shown, views into the tables above (valid until they change) */
// The run's sensors with the readings taken so far.
std::vector<ZoneView> run_zones(const MonitorState& state);
// What the window, the status line and the summary show: the run's zones, or the
// synthetic zones with plan.samples readings while example data is shown.
std::vector<ZoneView> shown_zones(const MonitorState& state);

/* The process-wide instance */
MonitorState& monitor_state();
