/*
 * Turns the typed count and interval into a plan within the limits, starting from the command
 * line's plan so that its watch and span carry over.
 */
#include "app/monitor/run_plan.h"

#include <algorithm>
#include <cstdlib>

namespace {

// strtol's reading of the text (out-of-range values saturate), or `none` without digits.
long parse_or(const std::string& text, long none) {
  const char* start = text.c_str();
  char* end = nullptr;
  const long value = std::strtol(start, &end, 10);
  return end == start ? none : value;
}

}  // namespace

RunPlan plan_from_entry_texts(const std::string& count_text, const std::string& interval_text,
                              const RunPlan& command_line) {
  const RunPlan defaults;
  const long least_interval = command_line.watch ? min_watch_interval_s : min_interval_s;
  RunPlan plan = command_line;
  // The text "abc" gives the default 5, "0" gives 1 and "100" gives 64.
  plan.samples = int(std::clamp(parse_or(count_text, defaults.samples), long(min_samples), long(max_samples)));
  plan.interval_s =
      int(std::clamp(parse_or(interval_text, defaults.interval_s), least_interval, long(max_interval_s)));
  return plan;
}

int samples_in_span(const RunPlan& plan) {
  // A span of 600 s at 5 s apart gives 121, both ends counted; an interval of 0 is taken as 1,
  // which avoids dividing by zero.
  return plan.span_s / std::max(plan.interval_s, min_watch_interval_s) + 1;
}
