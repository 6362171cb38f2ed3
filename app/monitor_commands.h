#pragma once
#include "app/monitor_view.h"

// The monitor's actions on the process-wide state and the window's widgets: what the
// four buttons run, and what the event loop calls while a run is live.
const MonitorView& window_monitor_view();

void sample_now();
void stop_sampling();
void show_example_data();
void run_selftest();
void live_tick();
