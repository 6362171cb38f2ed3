#include "toolkit/options/option_values.h"

#include <cmath>
#include <cstdlib>

namespace {

// One decimal integer read the way scanf's %d reads it (leading blanks, optional sign),
// but an out-of-range number is LONG_MIN/LONG_MAX instead of silently wrapping to an int.
bool scan_number(const char*& cursor, long& number) {
  char* end = nullptr;
  number = std::strtol(cursor, &end, 10);
  if (end == cursor) return false;
  cursor = end;
  return true;
}

}  // namespace

std::optional<Geometry> parse_geometry(const std::string& value) {
  const char* cursor = value.c_str();
  long width = 0;
  long height = 0;
  if (!scan_number(cursor, width) || *cursor != 'x') return std::nullopt;
  ++cursor;
  if (!scan_number(cursor, height) || *cursor != '\0') return std::nullopt;
  if (width < geometry_min_width || width > geometry_max_width || height < geometry_min_height ||
      height > geometry_max_height) {
    return std::nullopt;
  }
  return Geometry{int(width), int(height)};
}

IntervalValue parse_interval(const std::string& value) {
  char* end = nullptr;
  IntervalValue result;
  result.seconds = std::strtod(value.c_str(), &end);
  // An infinite interval would never wake the logging worker; one far below a
  // millisecond (1e-320 is still above zero) would make it write rows in a busy loop
  // until the disk is full.
  result.valid = *end == '\0' && std::isfinite(result.seconds) &&
                 result.seconds >= shortest_interval_seconds;
  return result;
}
