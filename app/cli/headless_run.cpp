#include "app/cli/headless_run.h"

#include "app/monitor/json_report.h"
#include "app/monitor/monitor_actions.h"
#include "app/monitor/monitor_state.h"
#include "app/monitor/sampling.h"

namespace {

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
    print_run_table(out, state);
    stop_view.out = out;
  } else {
    stop_view.out = err;
  }
  stop_sampling(state, stop_view);
}

}  // namespace

int run_headless(const HeadlessRun& run, const HeadlessClock& clock, FILE* out, FILE* err) {
  MonitorState state;
  state.sensor_choice = run.sensors;
  MonitorView view;
  view.out = run.report == HeadlessReport::console ? out : nullptr;
  sample_now(state, view, run.plan, clock.now(), run.sysfs_root);
  if (!run_to_the_end(state, view, clock)) report_stop(state, run, out, err);
  if (run.report == HeadlessReport::json) std::fputs(json_report_text(state).c_str(), out);
  if (std::fflush(out) != 0 || std::ferror(out)) {
    std::fputs("heatstrip: cannot write the report to standard output\n", err);
    return 1;
  }
  return 0;
}
