#pragma once
#include <string>

#include "app/monitor/monitor_state.h"

// The run as one JSON document and a newline:
//   {"samples": N, "interval_s": S, "hottest": {"name", "current"},
//    "zones": [{"name", "path", "state", "readings": [°C, …], "current", "min", "max",
//    "limits": {"high": °C, "crit": °C}, "level", "rejected": [{"file", "raw", "reason"}],
//    "kernel_alarm": [{"flag", "latched"}]}, …]}
// with the zones in the console table's order and the readings taken so far (fewer than
// N when the run was stopped). A reading that did not take place (the read failed, the
// device slept, the chip was busy with an earlier one) is null, and so are min and max
// without any reading; "state" is the newest reading's: "ok", "implausible" (read, but
// not a temperature), "unavailable", "stalled" or "asleep". "hottest" is of the newest ok
// readings, null without one. "limits" holds the kept ones (low, high, crit, emergency),
// "level" goes by the last ok reading, "rejected" and "kernel_alarm" are there only when
// not empty; degrees C always. Names and paths are text of any bytes; a byte that is not
// part of valid UTF-8 becomes U+FFFD, so the document always parses.
std::string json_report_text(const MonitorState& state);

// A watch's newest sample as one JSON line (JSON Lines), compact and ended by a newline:
//   {"time":"2026-03-01T12:00:05.123Z","sample":K,"zones":[{"name":"acpitz","celsius":47.5,"state":"ok"},…]}
// "time" in ISO 8601 UTC with milliseconds, "sample" counted from 1, the zones in the
// table's order; a reading that did not take place is null, never a made-up value, and
// its state says why.
std::string json_line_text(const MonitorState& state);
