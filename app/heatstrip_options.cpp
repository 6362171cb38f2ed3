/*
 * Builds the table that ties --distinct and --hide to the sensor choice they change. Its callbacks
 * hold a reference into the options passed in, so those must outlive the table.
 */
#include "app/heatstrip_options.h"

AppOptionTable heatstrip_option_table(HeatstripOptions& options) {
  SensorChoice& sensors = options.sensors;
  return {
      // name         value       help
      {"--distinct", "", "each sensor once, under a name that tells it apart", "",
       [&sensors](const std::string&) -> std::optional<std::string> {
         sensors.distinct = true;
         return std::nullopt;
       }},
      {"--hide", "PATTERN", "leave out sensors whose name matches (glob; repeatable)", "--hide needs a pattern",
       [&sensors](const std::string& pattern) -> std::optional<std::string> {
         // Patterns add up over repeated uses instead of replacing one another.
         sensors.hidden_patterns.push_back(pattern);
         return std::nullopt;
       }},
  };
}
