#include "app/monitor/entry_numbers.h"

#include <algorithm>
#include <cstdlib>

#include "app/monitor/monitor_state.h"

namespace {

// strtol's reading of the text (out-of-range values saturate), or `none` without digits.
long parse_or(const std::string& text, long none) {
  const char* start = text.c_str();
  char* end = nullptr;
  const long value = std::strtol(start, &end, 10);
  return end == start ? none : value;
}

}  // namespace

int read_count_entry(const std::string& text) {
  return int(std::clamp(parse_or(text, 5), 1L, long(max_samples)));
}

int read_interval_entry(const std::string& text) {
  return int(std::clamp(parse_or(text, 1), 0L, long(max_interval_s)));
}
