#pragma once

union _XEvent;
struct CommonOptions;
struct RunPlan;

/* The monitor window's life on the main thread: its start-up, the events, the loop */

// The window's start-up, once the options are parsed: opens DISPLAY (false, said on
// standard error, when it cannot), creates the window in the theme's colours, starts the
// logging and capture the options ask for, shows the window, adds the styles, builds the
// widgets with the plan in their entries. The first reading is the caller's.
bool start_monitor_window(const CommonOptions& common, const RunPlan& plan);

// What the loop does with one event: offers input to the widgets and repaints when that
// changed something, answers Expose, follows the window's size and focus. True when the
// loop must end (the window was closed or destroyed).
bool dispatch_event(_XEvent& event);

// Reads the window's events until the window manager asks it to close (or, in a watch,
// a stop signal arrives); a watch under way then prints its table. Closes the display
// before returning.
void run_event_loop();
