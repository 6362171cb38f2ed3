#pragma once
#include <string>

#include "app/monitor/monitor_state.h"
#include "app/monitor/monitor_view.h"
#include "app/monitor/run_plan.h"

// What the four buttons and the loop's timer run, on a given state and view at a given
// time (`now` is monotonic seconds). The window's own bindings are in
// app/window/window_actions.h.

/* Runs */
// Rediscovers the sensors under sysfs_root and starts a run or watch of the plan, taking
// the first reading at once. A watch needs an interval of min_watch_interval_s or more.
void sample_now(MonitorState& state, const MonitorView& view, const RunPlan& plan, double now,
                const std::string& sysfs_root);
// Called when the loop's wait ran out during a live run: takes the reading when it is due.
void live_tick(MonitorState& state, const MonitorView& view, double now);
// A run's Stop keeps the readings so far; a watch's ends it as end_watch does.
void stop_sampling(MonitorState& state, const MonitorView& view);
// Ends a watch under way, printing its table; nothing otherwise. A watch that ends in any
// way (Stop, a new run, example data, the window's close, a stop signal) prints its
// table: its readings are the long part.
void end_watch(MonitorState& state, const MonitorView& view);

/* Synthetic zones */
// Ends any run and shows the synthetic zones with plan.samples readings each.
void show_example_data(MonitorState& state, const MonitorView& view, const RunPlan& plan);
// Works on tables of its own: the monitor state is left alone.
void run_selftest(const MonitorView& view);
// Prints the verdict on a produced table (without its self-test line): on a match the
// table with the "ok" line and "selftest: PASS", otherwise the table and a FAIL line.
// Returns whether it passed.
bool publish_selftest(const MonitorView& view, const std::string& table, int n, int m);

/* Texts */
inline constexpr char no_sensor_line[] =
    "heatstrip: no temperature sensor found under /sys/class/thermal or /sys/class/hwmon";
// What a run says instead when --hide left out every sensor it found (hidden > 0).
std::string all_hidden_line(int hidden);
