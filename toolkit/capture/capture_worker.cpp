#include "toolkit/capture/capture_worker.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "toolkit/capture/event_log.h"
#include "toolkit/capture/stop_signal.h"
#include "toolkit/capture/frame_capture.h"
#include "toolkit/capture/run_end.h"
#include "toolkit/capture/whole_file.h"
#include "toolkit/capture/worker_timing.h"
#include "toolkit/options/common_options.h"

namespace {

using Clock = std::chrono::steady_clock;

void write_sample_row(const CaptureWorkerConfig& config) {
  std::lock_guard<std::mutex> hold(log_lock);
  // The main thread is ending the run and its exit hook closes the log.
  if (run_end_claimed()) return;
  std::vector<std::string> values;
  if (config.read_logged_values) values = config.read_logged_values();
  event_log.append_row(values, "sample");
}

// Sleeps until the wait has passed or the stop-signal handler wrote to the wake pipe.
void wait_for_wake(double wait) {
  if (wait <= 0) return;
  Clock::time_point deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                  std::chrono::duration<double>(wait));
  for (;;) {
    double left = std::chrono::duration<double>(deadline - Clock::now()).count();
    if (left <= 0) return;
    pollfd wake{wake_pipe[0], POLLIN, 0};
    if (poll(&wake, 1, poll_timeout_ms(left)) < 0 && errno == EINTR) continue;
    return;
  }
}

// The run ends here unless the main thread has already begun to end it (the window was
// closed): then this thread must leave the display and the log alone.
void claim_the_end_or_park() {
  if (!claim_run_end()) park_until_the_process_ends();
}

// The main thread does not close the display before the process ends, since this thread
// holds the claim; the frame is read between two paints.
[[noreturn]] void capture_and_exit(Display* display, Window window,
                                   const CaptureWorkerConfig& config) {
  claim_the_end_or_park();
  std::string error;
  bool ok = capture_frame(display, window, config.screenshot_path, error);
  if (ok) {
    if (config.verbosity >= 0)
      std::fprintf(stderr, "screenshot written to %s\n", config.screenshot_path.c_str());
  } else {
    std::fprintf(stderr, "error: %s\n", error.c_str());
  }
  event_log.close_with_shutdown_row();
  hold_whole_file_writes();
  _exit(ok ? 0 : 1);
}

// The first row is written by the thread that starts the worker, before it goes on: a run
// may end at once (one reading without a pause), and its exit hook closes the log. The
// schedule's clock starts with it.
Clock::time_point write_the_start_row(const CaptureWorkerConfig& config) {
  Clock::time_point start = Clock::now();
  if (config.logging) write_sample_row(config);
  return start;
}

// Returns once a stop signal arrived (a screenshot ends the process before that).
void run_until_stop(Display* display, Window window, const CaptureWorkerConfig& config,
                    Clock::time_point start) {
  WorkerSchedule schedule;
  schedule.screenshot = !config.screenshot_path.empty();
  schedule.logging = config.logging;
  schedule.interval = config.interval_seconds;

  double next = schedule.logging ? schedule.interval : 0;
  while (!stop_requested) {
    if (run_end_claimed()) park_until_the_process_ends();
    double elapsed = elapsed_seconds(
        std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - start).count());
    WorkerTurn turn = plan_worker_turn(schedule, elapsed, next);
    if (turn.capture) capture_and_exit(display, window, config);
    if (turn.write_row) write_sample_row(config);
    next = turn.next;
    wait_for_wake(turn.wait);
  }
}

[[noreturn]] void end_after_stop() {
  claim_the_end_or_park();
  event_log.close_with_shutdown_row();
  hold_whole_file_writes();
  _exit(0);
}

}  // namespace

CaptureWorkerConfig capture_worker_config(
    const CommonOptions& options, std::function<std::vector<std::string>()> read_logged_values) {
  CaptureWorkerConfig config;
  config.read_logged_values = std::move(read_logged_values);
  config.screenshot_path = options.screenshot_path;
  config.verbosity = options.verbosity;
  config.logging = !options.logging_path.empty();
  config.interval_seconds = options.interval_seconds;
  return config;
}

void capture_worker(Display* display, Window window, const CaptureWorkerConfig& config) {
  run_until_stop(display, window, config, write_the_start_row(config));
  end_after_stop();
}

void start_capture_worker(Display* display, Window window, CaptureWorkerConfig config) {
  Clock::time_point start = write_the_start_row(config);
  std::thread([display, window, config = std::move(config), start] {
    run_until_stop(display, window, config, start);
    if (config.stop_ends_process) end_after_stop();
  }).detach();
}
