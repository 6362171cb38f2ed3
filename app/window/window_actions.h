#pragma once
#include "app/window/monitor_layout.h"

// The window's own bindings of the monitor's actions (app/monitor/monitor_actions.h): on
// the process-wide monitor state, with the window's view (window_view.h), at the time of
// the call, under /sys. A run starts with the plan the Count and Interval entries give.
// Every sample goes to the record (run_recording.h), whose standard output takes the
// console's texts to standard error.

/* What the buttons and the loop's timer run */
void sample_now();
void live_tick();
void stop_sampling();
void show_example_data();
void run_selftest();
// When the window closes or a stop signal ends the program: a watch under way prints its
// table, the widgets left alone.
void end_watch_with_window();

// The binding of a button's action; nothing for none.
void run_button_action(ButtonAction action);
