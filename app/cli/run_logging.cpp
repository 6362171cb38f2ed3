/*
 * Sets up stop handling, the event log and the capture worker for runs with and without a window.
 * Both entry points share one sequence and differ in the display they pass and in whether a stop
 * ends the process. The log is opened before the worker starts, so a refused log exits with no
 * worker running.
 */
#include "app/cli/run_logging.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/app_state.h"
#include "app/sensors/logged_values.h"
#include "toolkit/capture/capture_worker.h"
#include "toolkit/capture/event_log.h"
#include "toolkit/capture/stop_signal.h"
#include "toolkit/options/common_options.h"

namespace {

void open_event_log_or_exit(const std::string& path) {
  std::string error;
  if (!event_log.open(path, application_name, log_field_names, error)) {
    std::fprintf(stderr, "error: %s\n", error.c_str());
    std::exit(2);
  }
  // Registered only once the log is open, so the exit above does not run this hook.
  std::atexit(close_event_log_at_exit);
}

void start_stop_handling_and_worker(const CommonOptions& options, Display* display, Window window,
                                    bool stop_ends_process) {
  create_wake_pipe();
  if (!options.logging_path.empty()) open_event_log_or_exit(options.logging_path);
  install_stop_signal_handler();
  // The pipe and the handlers stay in place even when there is no work for a worker.
  if (options.logging_path.empty() && options.screenshot_path.empty()) return;
  CaptureWorkerConfig config = capture_worker_config(options, [] { return read_logged_values(); });
  config.stop_ends_process = stop_ends_process;
  start_capture_worker(display, window, std::move(config));
}

}  // namespace

void start_logging_and_capture(const CommonOptions& options, bool main_thread_stops) {
  // A watch's stop is the main thread's to end: it prints the watch's table first.
  if (main_thread_stops) return start_stop_handling_and_worker(options, app_display, app_window, false);
  // Repeats the shared function's test because that one installs the handlers before it gets
  // there.
  if (options.logging_path.empty() && options.screenshot_path.empty()) return;
  start_stop_handling_and_worker(options, app_display, app_window, true);
}

void start_headless_logging(const CommonOptions& options) {
  start_stop_handling_and_worker(options, nullptr, 0, false);
}
