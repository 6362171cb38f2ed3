#pragma once
#include <functional>
#include <string>
#include <vector>

#include "toolkit/render/x_forward.h"

struct CommonOptions;

// Everything the worker needs from the application, handed over before it starts.
struct CaptureWorkerConfig {
  // The values of one sample row, in the order of the log's fields. Called with the log
  // lock held.
  std::function<std::vector<std::string>()> read_logged_values;
  std::string screenshot_path;  // empty: no screenshot
  int verbosity = 0;            // below 0: no confirmation line
  bool logging = false;         // event_log is open
  double interval_seconds = 5.0;
  // false: a stop signal only ends the worker. The application then ends the run and the
  // process itself, and its exit hook writes the shutdown row.
  bool stop_ends_process = true;
};

/* Configuration */
CaptureWorkerConfig capture_worker_config(
    const CommonOptions& options, std::function<std::vector<std::string>()> read_logged_values);

/* The worker thread */
// Writes sample rows to event_log, writes the window's last frame (the one repaint_frame
// painted, not the screen) as the screenshot once the window has settled, and ends the
// whole process with _exit: 0 after a stop signal or a written screenshot, 1 after a
// failed one, always after the shutdown row. The end is claimed first (run_end.h): when
// the main thread is already ending the run, the worker does nothing more.
[[noreturn]] void capture_worker(Display* display, Window window,
                                 const CaptureWorkerConfig& config);
// Runs capture_worker on a detached thread; it is never joined. The first sample row is
// written before this returns, so a run that ends at once has it. With stop_ends_process
// false the thread just ends at a stop signal.
void start_capture_worker(Display* display, Window window, CaptureWorkerConfig config);
