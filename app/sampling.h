#pragma once
#include <string>

#include "app/monitor_state.h"
#include "app/monitor_view.h"

/* Runs */
// Rediscovers the sensors under sysfs_root and starts a run with the entries' Count and
// Interval, taking the first reading at once; `now` is monotonic seconds.
void sample_now(MonitorState& state, const MonitorView& view, double now, const std::string& sysfs_root);
// Called when the loop's wait ran out during a live run: takes the reading when it is due.
void live_tick(MonitorState& state, const MonitorView& view, double now);
// Reads every slot once (a failed read repeats the slot's first reading).
void take_sample(MonitorState& state);
// Ends the run: console table, zones and summary, "report complete".
void finish_sampling(MonitorState& state, const MonitorView& view);

/* Texts */
inline constexpr char default_sysfs_root[] = "/sys";
inline constexpr char no_sensor_line[] =
    "heatstrip: no temperature sensor found under /sys/class/thermal or /sys/class/hwmon";
std::string live_progress_text(const MonitorState& state);
