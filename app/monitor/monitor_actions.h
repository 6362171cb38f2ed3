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
// the first reading as soon as discovery's are in (at once without reader threads). A
// watch needs an interval of min_watch_interval_s or more.
void sample_now(MonitorState& state, const MonitorView& view, const RunPlan& plan, double now,
                const std::string& sysfs_root);
// A press of Sample now. The readings a run takes at once (its discovery and first
// reading; every reading of a run without an interval) were taken before the window
// handled its next event when they were read on the window's thread, so a press never
// cuts them short: while they are under way the press waits its turn, and live_tick
// starts it once they are in. Otherwise the run starts now, as sample_now. True when it did.
bool press_sample_now(MonitorState& state, const MonitorView& view, const RunPlan& plan, double now,
                      const std::string& sysfs_root);
// The run under way is still taking the readings it takes at once.
bool taking_readings_at_once(const MonitorState& state);
// Said while discovery's first readings are out for longer than a press waits for them.
void show_finding_sensors(MonitorState& state, const MonitorView& view);
// Called whenever the loop wakes while the run is busy (its wait ran out, or reads came
// back): ends discovery when its readings are in, begins a reading when it is due and
// takes it once it is whole; then starts a press that waited, when its turn came.
void live_tick(MonitorState& state, const MonitorView& view, double now);
// Discovering, or live: the loop must wake for it.
bool run_busy(const MonitorState& state);
// When the loop must wake at the latest for the run (monotonic seconds): the next due
// reading, or the sampler's own wait; infinity when nothing is waited for.
double run_wake_time(MonitorState& state, double now);
// Where the loop waits for reads to come back beside its other descriptors; -1 without.
int run_ready_fd(const MonitorState& state);
// A run's Stop keeps the readings so far; a watch's ends it as end_watch does. Presses
// still waiting are forgotten.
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
// What discovery says on err when a run holds fewer sensors than it found (not in
// the design's 32 slots).
std::string not_held_line(int more, int held);
// What a run says instead when --hide left out every sensor it found (hidden > 0).
std::string all_hidden_line(int hidden);
