#pragma once
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace e2e {

// Drains a child's standard output and standard error on a thread of its own, so the
// child never blocks on a full pipe, and lets the test wait for a text to show up.
class OutputCapture {
 public:
  enum Stream { out = 0, err = 1 };

  OutputCapture() = default;
  OutputCapture(const OutputCapture&) = delete;
  OutputCapture& operator=(const OutputCapture&) = delete;
  ~OutputCapture();

  // ---- Life ----
  // Takes ownership of the two read ends and starts reading; a -1 is a stream not read.
  void start(int stdout_fd, int stderr_fd);
  // Waits (bounded) until both pipes reached end of file, i.e. everything is in.
  bool wait_for_end(std::chrono::milliseconds timeout);
  void stop();

  // ---- Reading ----
  std::string text(Stream stream) const;
  // True once `needle` appeared; false at the time-out or when the stream ended without it.
  bool wait_for(Stream stream, const std::string& needle, std::chrono::milliseconds timeout) const;

 private:
  void read_loop();

  int fds_[2] = {-1, -1};
  int stop_pipe_[2] = {-1, -1};
  std::thread reader_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::string text_[2];
  bool ended_[2] = {true, true};
};

}  // namespace e2e
