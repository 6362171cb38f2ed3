#pragma once
#include "app/monitor/monitor_view.h"

// The monitor's hooks into the window: the three text lines, the graph, the list and
// repaint_all. Needs the built window.
//
// A seam for the end-to-end tests, which check what the program computes rather than
// pixels of text: when HEATSTRIP_TEST_LABELS=1 was set at start, the texts of the
// progress, status and footer labels are mirrored into the UTF8_STRING property
// _HEATSTRIP_LABELS of the window, as "progress\nstatus\nfooter", whenever one changes,
// and each report shown into _HEATSTRIP_REPORT: "y LO HI\n" (the chart's y range), then
// a line per list row, its cells joined by tabs.
MonitorView window_monitor_view();
