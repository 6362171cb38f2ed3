#pragma once
#include <string>

#include "app/monitor/monitor_state.h"

// "zones N | samples T/W | interval I s | hottest NAME C.C C"; on a tie the earlier zone.
std::string status_line_text(const MonitorState& state);
