#pragma once
#include <string>

#include "app/monitor/monitor_state.h"

// The run as one JSON document and a newline:
//   {"samples": N, "interval_s": S, "zones": [{"name", "path", "readings": [°C, …],
//    "current", "min", "max"}, …]}
// with the zones in the console table's order and the readings taken so far (fewer than
// N when the run was stopped). Names and paths are text of any bytes; a byte that is not
// part of valid UTF-8 becomes U+FFFD, so the document always parses.
std::string json_report_text(const MonitorState& state);
