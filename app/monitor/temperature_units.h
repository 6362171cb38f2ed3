#pragma once
#include <string>
#include <string_view>

// The one place degrees C become what a run shows: C, or F with --fahrenheit. Readings
// and limits are kept in C everywhere else; JSON, records and the event log stay in C.

enum class TemperatureUnit { celsius, fahrenheit };

/* Converting */
// A temperature: F = C x 9/5 + 32.
double to_fahrenheit(double celsius);
double from_fahrenheit(double fahrenheit);
// A temperature in the unit shown.
double in_unit(double celsius, TemperatureUnit unit);
// A difference of temperatures (a hysteresis, a span): only scaled, x 9/5.
double delta_in_unit(double celsius_delta, TemperatureUnit unit);

/* Text */
// 'C' or 'F'.
char unit_letter(TemperatureUnit unit);
// "CUR" -> "CUR C" / "CUR F": the headers of the window's list.
std::string unit_header(std::string_view base, TemperatureUnit unit);
// 85 C -> "85.0C" / "185.0F", as the console table prints a value.
std::string degrees_text(double celsius, TemperatureUnit unit);
// A limit as people write one: no ".0" on whole degrees ("100", "84.8").
std::string limit_text(double celsius, TemperatureUnit unit);
