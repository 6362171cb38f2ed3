/*
 * Converts Celsius values to the unit shown and writes them as text; the text functions convert
 * first and round to one decimal after.
 */
#include "app/monitor/temperature_units.h"

#include "app/monitor/printf_text.h"

double to_fahrenheit(double celsius) { return celsius * 9.0 / 5.0 + 32.0; }

double from_fahrenheit(double fahrenheit) { return (fahrenheit - 32.0) * 5.0 / 9.0; }

double in_unit(double celsius, TemperatureUnit unit) {
  return unit == TemperatureUnit::fahrenheit ? to_fahrenheit(celsius) : celsius;
}

// No 32 is added: a difference of 5 C is 9 F, while a temperature of 5 C is 41 F.
double delta_in_unit(double celsius_delta, TemperatureUnit unit) {
  return unit == TemperatureUnit::fahrenheit ? celsius_delta * 9.0 / 5.0 : celsius_delta;
}

char unit_letter(TemperatureUnit unit) { return unit == TemperatureUnit::fahrenheit ? 'F' : 'C'; }

std::string unit_header(std::string_view base, TemperatureUnit unit) {
  return std::string(base) + ' ' + unit_letter(unit);
}

std::string degrees_text(double celsius, TemperatureUnit unit) {
  return printf_text("%.1f%c", in_unit(celsius, unit), unit_letter(unit));
}

std::string limit_text(double celsius, TemperatureUnit unit) {
  std::string text = printf_text("%.1f", in_unit(celsius, unit));
  // Works on the rounded text, so 84.96 also becomes "85".
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  // A value just below zero, such as -0.04, prints as "-0.0" and would be left as "-0".
  if (text == "-0") text = "0";
  return text;
}
