#pragma once
#include "app/window/monitor_layout.h"

// The window's own bindings of the monitor's actions (app/monitor/monitor_actions.h): on
// the process-wide monitor state, with the window's view (window_view.h), at the time of
// the call, under /sys. A run starts with the plan the Count and Interval entries give.

/* What the buttons and the loop's timer run */
void sample_now();
void live_tick();
void stop_sampling();
void show_example_data();
void run_selftest();

// The binding of a button's action; nothing for none.
void run_button_action(ButtonAction action);
