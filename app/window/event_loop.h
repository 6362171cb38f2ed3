#pragma once

// Reads the window's events until the window manager asks it to close; closes the
// display before returning.
void run_event_loop();
