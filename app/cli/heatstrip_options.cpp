#include "app/cli/heatstrip_options.h"

AppOptionTable heatstrip_option_table(HeatstripOptions& options) {
  SensorChoice& sensors = options.sensors;
  RunOptions& run = options.run;
  return {
      // name         value       help
      {"--distinct", "", "each sensor once, under a name that tells it apart", "",
       [&sensors](const std::string&) -> std::optional<std::string> {
         sensors.distinct = true;
         return std::nullopt;
       }},
      {"--hide", "PATTERN", "leave out sensors whose name matches (glob; repeatable)", "--hide needs a pattern",
       [&sensors](const std::string& pattern) -> std::optional<std::string> {
         sensors.hidden_patterns.push_back(pattern);
         return std::nullopt;
       }},
      {"--samples", "N", "readings per sensor, 1..64 (default 5)", "--samples needs N",
       [&run](const std::string& value) { return set_samples(run, value); }},
      {"--every", "SECONDS", "whole seconds between readings, 0..3600 (default 1)", "--every needs seconds",
       [&run](const std::string& value) { return set_every(run, value); }},
      {"--console", "", "no window: take the run, print the table, exit", "",
       [&run](const std::string&) -> std::optional<std::string> {
         run.console = true;
         return std::nullopt;
       }},
      {"--json", "", "like --console, but one JSON document on stdout", "",
       [&run](const std::string&) -> std::optional<std::string> {
         run.json = true;
         return std::nullopt;
       }},
  };
}
