/*
 * Turns SIGTERM and SIGINT into a flag and one byte in a pipe that a waiting thread can poll.
 */
#include "toolkit/capture/stop_signal.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

std::atomic<std::sig_atomic_t> stop_requested{0};
int wake_pipe[2] = {-1, -1};

void on_stop_signal(int) {
  // write may change errno, which the interrupted code may be about to read.
  int saved_errno = errno;
  // Set before the byte is written, so a worker woken by it finds the flag.
  stop_requested = 1;
  if (wake_pipe[1] >= 0) {
    const char byte = 1;
    // A full pipe already wakes the worker, so the result does not matter.
    ssize_t ignored = write(wake_pipe[1], &byte, 1);
    (void)ignored;
  }
  errno = saved_errno;
}

void create_wake_pipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return;
  wake_pipe[0] = ends[0];
  wake_pipe[1] = ends[1];
}

void install_stop_signal_handler() {
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}
