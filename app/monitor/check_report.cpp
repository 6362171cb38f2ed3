/*
 * Turns a list of sensors with readings, limits and levels into one status line with performance
 * data. The status is worked out first, and the summary text relies on it: the branch for each
 * status assumes the readings that status implies. Temperatures and limits are converted to the
 * chosen unit only while being written, so comparisons use the stored Celsius values.
 */
#include "app/monitor/check_report.h"

#include <algorithm>

#include "app/monitor/printf_text.h"

namespace {

// Indexed by the numeric value of CheckStatus, so the order must match that enum.
constexpr const char* status_words[] = {"OK", "WARNING", "CRITICAL", "UNKNOWN"};

// Control characters and '|' would end the line or its text part.
char shown_in_line(char c) { return (unsigned char)c < 0x20 || c == 0x7f || c == '|' ? '_' : c; }

std::string safe_in_line(const std::string& text) {
  std::string safe;
  for (char c : text) safe += shown_in_line(c);
  return safe;
}

// Perfdata want the plain number; readings come in millidegrees, so three places say all.
std::string perfdata_number(double value) {
  // Three fixed places guarantee a point, which stops the zero stripping before the whole part:
  // 100.000 becomes "100." and then "100", while 47.500 becomes "47.5".
  std::string text = printf_text("%.3f", value);
  while (text.ends_with('0')) text.pop_back();
  if (text.ends_with('.')) text.pop_back();
  // A tiny negative value prints as -0.000 and is stripped to "-0".
  return text == "-0" ? "0" : text;
}

// A missing limit gives an empty field, so the semicolons around it keep their positions.
std::string perfdata_field(const std::optional<double>& celsius, TemperatureUnit unit) {
  return celsius ? perfdata_number(in_unit(*celsius, unit)) : "";
}

// "Core 0 101.0 C (crit 100 C)"
std::string sensor_at_level(const CheckedSensor& sensor, TemperatureUnit unit) {
  const char letter = unit_letter(unit);
  // Any level but crit takes the high limit; the callers pass only sensors at high or crit.
  const std::optional<double>& limit = sensor.level == SensorLevel::crit ? sensor.crit : sensor.high;
  std::string text = printf_text("%s %.1f %c", safe_in_line(sensor.name).c_str(), in_unit(*sensor.celsius, unit), letter);
  if (limit) {
    text += printf_text(" (%s %s %c)", std::string(level_name(sensor.level)).c_str(),
                        limit_text(*limit, unit).c_str(), letter);
  }
  return text;
}

// The sensors at `level`, hottest first, as "A 101.0 C (crit 100 C), B …".
std::string list_at_level(const std::vector<CheckedSensor>& sensors, SensorLevel level, TemperatureUnit unit) {
  std::vector<const CheckedSensor*> at_level;
  for (const CheckedSensor& sensor : sensors) {
    // Requiring a reading here is what makes the dereferences in the sort and in sensor_at_level()
    // valid.
    if (sensor.level == level && sensor.celsius) at_level.push_back(&sensor);
  }
  // Stable, so sensors with equal readings keep the order of the input.
  std::stable_sort(at_level.begin(), at_level.end(),
                   [](const CheckedSensor* a, const CheckedSensor* b) { return *a->celsius > *b->celsius; });
  std::string text;
  for (const CheckedSensor* sensor : at_level) text += (text.empty() ? "" : ", ") + sensor_at_level(*sensor, unit);
  return text;
}

std::string summary(const std::vector<CheckedSensor>& sensors, CheckStatus status, TemperatureUnit unit) {
  if (sensors.empty()) return "no temperature sensor found";
  if (status == CheckStatus::unknown) return printf_text("no reading from %zu sensor(s)", sensors.size());
  if (status == CheckStatus::critical) {
    const std::string high = list_at_level(sensors, SensorLevel::high, unit);
    // The crit list cannot be empty here, since status_of() counts the same sensors, so the
    // separator always has text before it.
    return list_at_level(sensors, SensorLevel::crit, unit) + (high.empty() ? "" : ", " + high);
  }
  if (status == CheckStatus::warning) return list_at_level(sensors, SensorLevel::high, unit);
  // With status OK at least one sensor has a reading, so this is set by the end of the loop.
  const CheckedSensor* hottest = nullptr;
  int with_limits = 0;
  for (const CheckedSensor& sensor : sensors) {
    if (sensor.celsius && (!hottest || *sensor.celsius > *hottest->celsius)) hottest = &sensor;
    if (sensor.level != SensorLevel::unknown) ++with_limits;
  }
  return printf_text("%zu sensor(s), %d with limits, none high; hottest %s %.1f %c", sensors.size(), with_limits,
                     safe_in_line(hottest->name).c_str(), in_unit(*hottest->celsius, unit), unit_letter(unit));
}

CheckStatus status_of(const std::vector<CheckedSensor>& sensors) {
  bool any_reading = false, any_high = false, any_crit = false;
  for (const CheckedSensor& sensor : sensors) {
    // A sensor without a reading is skipped whatever its level, so a level left at crit cannot
    // raise the status alone.
    if (!sensor.celsius) continue;
    any_reading = true;
    any_high = any_high || sensor.level == SensorLevel::high;
    any_crit = any_crit || sensor.level == SensorLevel::crit;
  }
  if (!any_reading) return CheckStatus::unknown;
  return any_crit ? CheckStatus::critical : any_high ? CheckStatus::warning : CheckStatus::ok;
}

}  // namespace

// The name a'b=c becomes 'a''b_c' with its quotes.
std::string perfdata_label(const std::string& name) {
  std::string label = "'";
  for (char c : name) {
    if (c == '\'') label += "''";
    else label += c == '=' ? '_' : shown_in_line(c);
  }
  return label + "'";
}

CheckReport check_report(const std::vector<CheckedSensor>& sensors, TemperatureUnit unit) {
  CheckReport report;
  report.status = status_of(sensors);
  report.line = std::string("HEATSTRIP ") + status_words[int(report.status)] + " - " +
                summary(sensors, report.status, unit);
  // Without sensors the line ends after the summary, with no '|'.
  if (sensors.empty()) return report;
  report.line += " |";
  for (const CheckedSensor& sensor : sensors) {
    // "U" is the convention's value for a reading that could not be made.
    const std::string value = sensor.celsius ? perfdata_number(in_unit(*sensor.celsius, unit)) : "U";
    report.line += " " + perfdata_label(sensor.name) + "=" + value + ";" + perfdata_field(sensor.high, unit) + ";" +
                   perfdata_field(sensor.crit, unit);
  }
  return report;
}
