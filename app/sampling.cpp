/*
 * Runs a sampling from sensor discovery to the final report. sample_now resets the state, finds
 * the sensors and takes the first reading, then either finishes, takes the rest in one go, or
 * marks the run live. In a live run the event loop calls live_tick, which takes one sample
 * whenever the deadline has passed. Both paths end in finish_sampling, and each step shows its
 * result through publish_progress.
 */
#include "app/sampling.h"

#include <cstdio>

#include "app/entry_numbers.h"
#include "app/printf_text.h"
#include "app/sensor_discovery.h"
#include "app/sensor_files.h"
#include "app/status_line.h"

namespace {

// Repaints last, so the frame shows the new progress, status and report together.
void publish_progress(MonitorState& state, const MonitorView& view, const std::string& progress) {
  show_progress(view, progress);
  update_status_line(state, view);
  update_report_widgets(state, view);
  repaint_window(view);
}

// The zones were cleared before discovery, so the report shown here carries none from an earlier
// run.
void report_no_sensor(MonitorState& state, const MonitorView& view) {
  write_console(view, std::string(no_sensor_line) +
                          "\nThis box (e.g. a VPS) has no readable thermal sensor; nothing is wrong.\n");
  state.summary = no_sensor_line;
  publish_progress(state, view, "no temperature sensor found");
}

void start_zones_from_slots(MonitorState& state) {
  for (int k = 0; k < state.zone_count; ++k) {
    std::snprintf(state.names[k], sizeof state.names[k], "%.95s", state.slots[k].name);
    state.zones.push_back({state.names[k], {}});
  }
}

}  // namespace

std::string live_progress_text(const MonitorState& state) {
  return printf_text("sampling live: %d/%d samples, next in %d s...", state.samples_taken, state.samples_wanted,
                     state.interval_s);
}

void take_sample(MonitorState& state) {
  // From here on the count stands still, so samples_wanted must not exceed max_samples, or a run
  // would never reach its end.
  if (state.samples_taken >= max_samples) return;
  for (int i = 0; i < state.zone_count; ++i) {
    const SensorSlot& slot = state.slots[i];
    // A failed read still stores a value, which keeps every zone's row as long as the others, as
    // the table requires.
    const double value = read_sensor_celsius(slot.path).value_or(slot.first_reading);
    state.samples[i][state.samples_taken] = value;
    if (size_t(i) < state.zones.size()) state.zones[size_t(i)].history.push_back(value);
  }
  ++state.samples_taken;
}

void sample_now(MonitorState& state, const MonitorView& view, double now, const std::string& sysfs_root) {
  // Ends a run still in progress, so its deadline cannot fire into the new one.
  state.live = false;
  state.zones.clear();
  state.summary.clear();
  state.samples_wanted = read_count_entry(entry_text(view.count_text));
  state.interval_s = read_interval_entry(entry_text(view.interval_text));

  state.zone_count = discover_sensors(sysfs_root, state.slots, max_sensors);
  if (state.zone_count == 0) {
    report_no_sensor(state, view);
    return;
  }
  // Must come before the first take_sample, which appends only to zones that already exist.
  start_zones_from_slots(state);

  state.samples_taken = 0;
  take_sample(state);
  if (state.samples_taken >= state.samples_wanted) {
    finish_sampling(state, view);
    return;
  }
  // With an interval of 0 there is nothing to wait for: the remaining samples are taken at once in
  // the loop below.
  if (state.interval_s > 0) {
    state.live = true;
    state.next_due = now + state.interval_s;
    publish_progress(state, view, live_progress_text(state));
    return;
  }
  while (state.samples_taken < state.samples_wanted) take_sample(state);
  finish_sampling(state, view);
}

void live_tick(MonitorState& state, const MonitorView& view, double now) {
  if (!state.live || now < state.next_due) return;
  take_sample(state);
  if (state.samples_taken < state.samples_wanted) {
    // Counts from the old deadline, not from now, so delays don't add up: with an interval of 2, a
    // sample due at 12 but taken at 12.3 is followed by one due at 14, not 14.3.
    state.next_due += state.interval_s;
    publish_progress(state, view, live_progress_text(state));
    return;
  }
  finish_sampling(state, view);
}

void finish_sampling(MonitorState& state, const MonitorView& view) {
  state.live = false;
  print_zone_table(view.out, state.names, state.samples, state.zone_count, state.samples_wanted, false);
  build_zones(state, state.names, state.samples, state.zone_count, state.samples_wanted);
  publish_progress(state, view, "report complete");
}
