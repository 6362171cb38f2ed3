#pragma once
#include <string>
#include <vector>

#include "app/monitor/run_levels.h"

struct MonitorState;

// The process-wide --on-alarm command, in every mode: the window, a watch, a run without
// a window (app/monitor/alarm_command.h runs it).

// Once, from the options; an empty command runs nothing.
void start_alarm_command(const std::string& command);

// MonitorView::on_levels: each event to the command, and the commands that ended reaped,
// on every reading so that none is left a zombie.
void tell_alarm_command(const MonitorState& state, const std::vector<SensorLevelEvent>& events);
