#pragma once

// Only with --logging or --screenshot: the wake pipe, the event log (a refused log ends
// the process with status 2 before the window is mapped), its exit hook, the stop-signal
// handlers and the detached capture worker. Without either option nothing is created and
// SIGINT/SIGTERM keep their default action.
void start_logging_and_capture();
