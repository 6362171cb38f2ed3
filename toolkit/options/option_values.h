#pragma once
#include <optional>
#include <string>

/* Checks of option values; each is all-or-nothing */
struct Geometry {
  int width = 0;
  int height = 0;
};

// The sizes --geometry accepts.
inline constexpr int geometry_min_width = 200;
inline constexpr int geometry_max_width = 7680;
inline constexpr int geometry_min_height = 150;
inline constexpr int geometry_max_height = 4320;

// "WxH" with a lower-case x, nothing after the height, 200..7680 by 150..4320.
std::optional<Geometry> parse_geometry(const std::string& value);

// Whole value as a decimal number (as strtod reads it); valid when finite and at least
// shortest_interval_seconds.
constexpr double shortest_interval_seconds = 0.001;
// How the usage text and the error message state that rule.
inline constexpr const char* interval_rule = "must be a number >= 0.001";
struct IntervalValue {
  double seconds = 0;
  bool valid = false;
};
IntervalValue parse_interval(const std::string& value);
