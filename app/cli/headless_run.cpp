#include "app/cli/headless_run.h"

#include <memory>

#include "app/monitor/json_report.h"
#include "app/monitor/monitor_actions.h"
#include "app/monitor/sampling.h"

namespace {

// The window's Count and Interval entries, holding the run's numbers.
MonitorView headless_view(const HeadlessRun& run, FILE* out) {
  MonitorView view;
  view.count_text = [samples = run.samples] { return std::to_string(samples); };
  view.interval_text = [every = run.every_s] { return std::to_string(every); };
  view.out = run.report == HeadlessReport::console ? out : nullptr;
  return view;
}

// Returns false when a stop ended the run before its last reading.
bool run_to_the_end(MonitorState& state, const MonitorView& view, const HeadlessClock& clock) {
  while (state.live) {
    if (!clock.wait_until(state.next_due)) return false;
    live_tick(state, view, clock.now());
  }
  return true;
}

void report_stop(MonitorState& state, const HeadlessRun& run, FILE* out, FILE* err) {
  MonitorView stop_view;
  if (run.report == HeadlessReport::console) {
    print_run_table(out, state, state.samples_taken);
    stop_view.out = out;
  } else {
    stop_view.out = err;
  }
  stop_sampling(state, stop_view);
}

}  // namespace

int run_headless(const HeadlessRun& run, const HeadlessClock& clock, FILE* out, FILE* err) {
  auto state = std::make_unique<MonitorState>();
  state->sensor_choice = run.sensors;
  const MonitorView view = headless_view(run, out);
  sample_now(*state, view, clock.now(), run.sysfs_root);
  if (!run_to_the_end(*state, view, clock)) report_stop(*state, run, out, err);
  if (run.report == HeadlessReport::json) std::fputs(json_report_text(*state).c_str(), out);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fputs("heatstrip: cannot write the report to standard output\n", err);
    return 1;
  }
  return 0;
}
