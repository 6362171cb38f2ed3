/*
 * Sums up a run in one line: the sample count is taken from the first zone's history, the hottest
 * zone from each zone's newest reading.
 */
#include "app/monitor/status_line.h"

#include "app/monitor/printf_text.h"

namespace {

// A zone without readings counts as 0, so it ranks above one whose newest reading is below zero.
double current_reading(const Zone& zone) { return zone.history.empty() ? 0 : zone.history.back(); }

}  // namespace

std::string status_line_text(const MonitorState& state) {
  if (state.zones.empty()) {
    return printf_text("zones 0 | samples 0/%d | interval %d s | no report yet", state.samples_wanted,
                       state.interval_s);
  }
  const Zone* hottest = &state.zones.front();
  for (const Zone& zone : state.zones) {
    if (current_reading(zone) > current_reading(*hottest)) hottest = &zone;
  }
  return printf_text("zones %d | samples %d/%d | interval %d s | hottest %s %.1f C", int(state.zones.size()),
                     int(state.zones.front().history.size()), state.samples_wanted, state.interval_s,
                     hottest->name.c_str(), current_reading(*hottest));
}
