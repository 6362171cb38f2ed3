#pragma once

struct CommonOptions;

// Only with --logging or --screenshot: the wake pipe, the event log (a refused log ends
// the process with status 2 before the window is mapped), its exit hook, the stop-signal
// handlers and the detached capture worker. Without either option nothing is created and
// SIGINT/SIGTERM keep their default action. When the main thread stops the run (a watch,
// a Prometheus file) the wake pipe and the handlers are always there, and a stop ends the
// worker only: the event loop ends the run and the program (event_loop.h).
void start_logging_and_capture(const CommonOptions& options, bool main_thread_stops);

// A run without a window: always the wake pipe and the stop-signal handlers, since a stop
// ends the run rather than the process; with --logging also the event log (refused: exit
// status 2), its exit hook and a worker that writes sample rows until the stop and leaves
// the shutdown row to the exit hook.
void start_headless_logging(const CommonOptions& options);
