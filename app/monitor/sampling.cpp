#include "app/monitor/sampling.h"

#include <time.h>

#include <cmath>

#include "app/monitor/printf_text.h"
#include "app/sensors/sensor_files.h"

std::string live_progress_text(const MonitorState& state) {
  if (state.plan.watch) {
    return printf_text("watching: %d samples, next in %d s...", state.samples.taken, state.plan.interval_s);
  }
  return printf_text("sampling live: %d/%d samples, next in %d s...", state.samples.taken, state.plan.samples,
                     state.plan.interval_s);
}

std::vector<Reading> take_sample(MonitorState& state) {
  SampleTable& table = state.samples;
  std::vector<Reading> readings = state.sampler.take_sample(state.sensors);
  if (!state.plan.watch && table.taken >= table.capacity) return readings;
  add_sample(table, state.wall_clock(), readings);
  return readings;
}

void print_run_table(FILE* out, const MonitorState& state) {
  const ShownZones zones = run_zones(state);
  // Distinct names run longer than the column the plain ones fit; the table keeps its
  // alignment by widening the column, in that mode only.
  const bool distinct = state.sensor_choice.distinct;
  const int name_width = distinct ? widest_name_column(zones) : default_name_column;
  // The real-machine mode shows limits; the default mode keeps its table as it was.
  print_zone_table(out, zones, false, {name_width, state.unit, distinct});
}

void finish_sampling(MonitorState& state, const MonitorView& view) {
  state.live = false;
  print_run_table(view.out, state);
  state.summary = sampled_summary(run_zones(state));
  publish_progress(state, view, state.plan.watch ? "watch stopped" : "report complete");
}

double next_watch_due(double due, double now, double interval) {
  due += interval;
  if (now >= due) due += (std::floor((now - due) / interval) + 1) * interval;
  return due;
}

double monotonic_seconds() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}
