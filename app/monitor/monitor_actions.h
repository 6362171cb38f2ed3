#pragma once
#include <string>

#include "app/monitor/monitor_state.h"
#include "app/monitor/monitor_view.h"

// What the four buttons and the loop's timer run.

/* On a given state and view, at a given time (the unit tests' way in) */
// Rediscovers the sensors under sysfs_root and starts a run with the entries' Count and
// Interval, taking the first reading at once; `now` is monotonic seconds.
void sample_now(MonitorState& state, const MonitorView& view, double now, const std::string& sysfs_root);
// Called when the loop's wait ran out during a live run: takes the reading when it is due.
void live_tick(MonitorState& state, const MonitorView& view, double now);
void stop_sampling(MonitorState& state, const MonitorView& view);
void show_example_data(MonitorState& state, const MonitorView& view);
// Works on tables of its own: the monitor state is left alone.
void run_selftest(const MonitorView& view);

/* On the process-wide state and monitor_view(), now, under /sys */
void sample_now();
void live_tick();
void stop_sampling();
void show_example_data();
void run_selftest();

/* Texts */
inline constexpr char default_sysfs_root[] = "/sys";
inline constexpr char no_sensor_line[] =
    "heatstrip: no temperature sensor found under /sys/class/thermal or /sys/class/hwmon";
