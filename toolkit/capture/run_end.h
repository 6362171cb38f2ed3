#pragma once

// A run with a capture worker can end on two threads: on the main thread when the window
// is closed, or on the worker after a stop signal or the screenshot. Exactly one of them
// finishes it. The one that claims the end first goes on (the main thread closes the
// display and returns from main; the worker captures, writes the shutdown row and calls
// _exit); the other must not touch the display, the log or the process-wide state again
// and parks until the process is gone. So the display is never used after it is closed,
// and a screenshot under way is written whole before the process ends.

// True for the first caller only.
bool claim_run_end();
// Whether some thread has claimed the end.
bool run_end_claimed();
// For the thread that lost the claim: never returns; the process ends around it.
[[noreturn]] void park_until_the_process_ends();
