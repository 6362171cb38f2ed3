/*
 * Hides a sensor when its whole shown name matches any of the globs.
 */
#include "app/sensors/sensor_choice.h"

#include <fnmatch.h>

bool is_hidden(const SensorChoice& choice, const std::string& shown_name) {
  for (const std::string& pattern : choice.hidden_patterns) {
    if (fnmatch(pattern.c_str(), shown_name.c_str(), 0) == 0) return true;
  }
  return false;
}
