// A day of a watch on a fake clock: 86,400 readings of 32 sensors at one a second, each
// read from a fixture tree of 32 hardware-monitor inputs in a scratch directory (real
// file reads, as on a machine; the clocks alone are made up). Against a run's readings
// of the same tree:
//   rss_growth_kb      peak RSS after the day and the window's content of its span, less
//                      the peak after a run of 64 readings with its window content
//   us_per_reading     CPU time of one reading of a watch (the reading path without a
//                      window: files, ring, schedule, progress text)
//   run_us_per_reading the same for a run's reading
//   window_us_per_reading  what a reading costs the window besides: the status line, the
//                      list and the chart of the default span (run: of its readings)
// Targets: growth <= 1024 kB; a watch's reading within 1.2 times a run's.
#include <sys/resource.h>
#include <time.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

#include "app/monitor/monitor_actions.h"
#include "app/monitor/monitor_state.h"
#include "app/monitor/sampling.h"
#include "bench/bench_figures.h"
#include "tests/support/sysfs_tree.h"

namespace {

constexpr int day_readings = 86400;
constexpr std::int64_t start_ms = 1772366400000;  // 2026-03-01T12:00:00Z

double cpu_seconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// The process's peak resident set so far (VmHWM), in kB.
long peak_rss_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

// The view a window gives the monitor, keeping the content its widgets would hold.
struct WindowLikeView {
  ReportContent shown;
  std::string status;
  MonitorView view() {
    MonitorView v;
    v.out = nullptr;
    v.set_status = [this](const std::string& text) { status = text; };
    v.show_report = [this](const ReportContent& content) { shown = content; };
    return v;
  }
};

// The fake clock: reading k is due at second k of the monotonic clock and taken then.
struct FakeClock {
  long k = 0;
  std::int64_t wall_ms() const { return start_ms + std::int64_t(k) * 1000; }
};

RunPlan watch_plan() {
  RunPlan plan;
  plan.watch = true;
  plan.interval_s = 1;
  return plan;  // the default span, ten minutes
}

RunPlan run_plan() {
  RunPlan plan;
  plan.samples = max_samples;
  plan.interval_s = 1;
  return plan;
}

struct Timed {
  double cpu = 0;  // seconds
  long readings = 0;
  double us_per_reading() const { return cpu / double(readings) * 1e6; }
};

// Takes `readings` readings of live runs, restarted every 64; only the runs' readings
// after the first are timed, since a run's start is a discovery.
Timed time_run_readings(MonitorState& state, FakeClock& clock, const MonitorView& view, const std::string& root,
                        long readings) {
  Timed timed;
  long taken = 0;
  while (taken < readings) {
    sample_now(state, view, run_plan(), double(clock.k), root);
    ++taken;
    const double before = cpu_seconds();
    for (; state.live && taken < readings; ++taken, ++timed.readings) live_tick(state, view, double(++clock.k));
    timed.cpu += cpu_seconds() - before;
  }
  return timed;
}

Timed time_watch_readings(MonitorState& state, FakeClock& clock, const MonitorView& view, long readings) {
  const double before = cpu_seconds();
  for (long i = 0; i < readings; ++i) live_tick(state, view, double(++clock.k));
  return {cpu_seconds() - before, readings};
}

void report(const char* key, double value, const char* unit) {
  std::printf("%s %.3f\n", key, value);
  record_figure(std::string("watch.") + key, value, unit);
}

}  // namespace

int main() {
  SysfsTree tree;
  add_sensors(tree, {.hwmon_inputs = max_sensors});
  FakeClock clock;
  MonitorState state;
  state.wall_clock = [&clock] { return clock.wall_ms(); };
  MonitorView bare;
  bare.out = nullptr;
  WindowLikeView window;
  const MonitorView window_view = window.view();

  // A run as the window takes it, for the baseline of the memory and the window's cost.
  const Timed run_window = time_run_readings(state, clock, window_view, tree.root(), max_samples);
  if (state.sensors.size() != size_t(max_sensors)) {
    std::fprintf(stderr, "watch_bench: the fixture tree gave %zu sensors, not %d\n", state.sensors.size(),
                 max_sensors);
    return 1;
  }
  const long run_peak_kb = peak_rss_kb();

  // A run's readings without a window, as many as a day's.
  const Timed run = time_run_readings(state, clock, bare, tree.root(), day_readings);

  // The day.
  sample_now(state, bare, watch_plan(), double(clock.k), tree.root());
  const Timed watch = time_watch_readings(state, clock, bare, day_readings - 1);
  // What the window holds and does for ten more minutes, its span full.
  const Timed watch_window = time_watch_readings(state, clock, window_view, 600);
  const long day_peak_kb = peak_rss_kb();

  report("rss_growth_kb", double(day_peak_kb - run_peak_kb), "kB");
  report("run_peak_rss_kb", double(run_peak_kb), "kB");
  report("day_peak_rss_kb", double(day_peak_kb), "kB");
  report("us_per_reading", watch.us_per_reading(), "us");
  report("run_us_per_reading", run.us_per_reading(), "us");
  report("reading_ratio", watch.us_per_reading() / run.us_per_reading(), "x");
  report("window_us_per_reading", watch_window.us_per_reading() - watch.us_per_reading(), "us");
  report("run_window_us_per_reading", run_window.us_per_reading() - run.us_per_reading(), "us");
  std::printf("samples_kept %d of %d taken; ring %zu readings\n", samples_kept(state.samples), state.samples.taken,
              state.samples.readings.size());
  return 0;
}
