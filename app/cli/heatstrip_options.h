#pragma once
#include <optional>
#include <string>

#include "app/cli/limit_option.h"
#include "app/monitor/run_plan.h"
#include "app/monitor/temperature_units.h"
#include "app/sensors/sensor_discovery.h"
#include "toolkit/options/app_option_table.h"

struct CommonOptions;

// What heatstrip's own options set. main owns the parsed options and hands them on.
struct HeatstripOptions {
  SensorChoice sensors;  // --distinct, --hide
  RunPlan plan;          // --samples, --every, --watch, --span
  bool samples_given = false;
  bool span_given = false;
  std::string record_path;  // --record; "-" is standard output
  std::string prom_path;    // --prom-file; empty: none
  bool console = false;     // reports that need no window
  bool json = false;
  bool check = false;       // --check: one line and a status, for monitoring systems
  std::vector<LimitOverride> limits;  // --limit, in the order given
  std::string alarm_command;          // --on-alarm; empty: none
  TemperatureUnit unit = TemperatureUnit::celsius;  // --fahrenheit
};

/* The option table handed to the option parser */
// One row per option; each row's action writes into `options`, which must outlive parsing.
AppOptionTable heatstrip_option_table(HeatstripOptions& options);

/* Option values, taken strictly: a returned message is the usage error */
std::optional<std::string> set_samples(RunPlan& plan, const std::string& value);
std::optional<std::string> set_every(RunPlan& plan, const std::string& value);
// A duration with its unit: "30s", "10m", "2h", within min_span_s..max_span_s.
std::optional<std::string> set_span(RunPlan& plan, const std::string& value);
// A --prom-file path whose name ends in ".prom", the only files node_exporter's textfile
// collector reads.
std::optional<std::string> set_prom_file(HeatstripOptions& options, const std::string& path);

/* After parsing */
bool runs_without_window(const HeatstripOptions& options);
// What a usage error exits with: 2, or 3 (UNKNOWN) when the command line asks for --check,
// as monitoring plugins do.
int usage_error_status(int argc, char** argv);
inline bool records_to_standard_output(const HeatstripOptions& options) { return options.record_path == "-"; }
// --console with --json, a window-only common option in a run without a window, a watch
// with a count or without a pause, a span without a watch, two writers of standard output.
std::optional<std::string> options_conflict(const HeatstripOptions& options, const CommonOptions& common);
