#pragma once
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "app/cli/heatstrip_options.h"
#include "app/monitor/run_levels.h"
#include "app/monitor/run_plan.h"
#include "app/sensors/sensor_discovery.h"
#include "app/sensors/sensor_files.h"
#include "toolkit/capture/utc_time.h"

struct CommonOptions;
struct MonitorState;
class ReaderPool;

// A sampling run without a window (--console, --json): the window's discovery, readings
// and console table, on standard output and nothing else.

enum class HeadlessReport { console, json, check };

struct HeadlessRun {
  HeadlessReport report = HeadlessReport::console;
  RunPlan plan;
  std::string sysfs_root = default_sysfs_root;
  SensorChoice sensors;  // --distinct, --hide
  // The report's stream is a terminal: a console watch redraws its table there.
  bool terminal = false;
  // After every sample (the record).
  std::function<void(const MonitorState&)> on_sample;
  std::vector<LimitOverride> limits;  // --limit
  TemperatureUnit unit = TemperatureUnit::celsius;
  // After every sample, with its alarms and fall backs (--on-alarm).
  std::function<void(const MonitorState&, const std::vector<SensorLevelEvent>&)> on_levels;
  // Where the sensors are read; on the run's own thread without.
  ReaderPool* readers = nullptr;
};

struct HeadlessClock {
  std::function<double()> now;  // monotonic seconds
  // Waits until the monotonic time `deadline` (infinity: no deadline), or until ready_fd
  // (when not -1) is readable; false when a stop signal ended the wait (or had arrived
  // before it).
  std::function<bool(double deadline, int ready_fd)> wait_until;
  std::function<std::int64_t()> wall_ms = wall_clock_ms;  // when each sample is taken
};

// Discovers, takes the first reading at once and the rest on the window's grid, and writes
// the report to `out`: the console table exactly as the window's run prints it, or the
// JSON document. A stop ends the run with the readings taken so far and the "stopped
// after" line (on `err` with --json, so that `out` holds only the document).
//
// A watch goes on until a stop. With --json it writes a JSON line per sample, each flushed
// at once (json_report.h). With --console it prints the watch's table when it ends; on a
// terminal it also redraws the table in place after every sample, under the "watching"
// line. Without sensors a watch ends at once with the no-sensor lines (on `err` with
// --json).
//
// With --check it writes one line (check_report.h) and nothing else to `out`.
//
// Returns the exit status: 0, or 1 when `out` could not be written (a watch ends then);
// with --check the check's status, 3 (UNKNOWN) when its line could not be written.
int run_headless(const HeadlessRun& run, const HeadlessClock& clock, FILE* out, FILE* err);

// The whole life of a run without a window, after the options: stop handling and the
// event log (run_logging.h), then run_headless on the monotonic clock, waiting on the
// wake pipe, with standard output a stream a stop can still end while it waits for its
// reader (open_stoppable_output). No X call is made. Returns the exit status.
int run_without_window(const HeatstripOptions& options, const CommonOptions& common);
