/*
 * Collects a process's two output streams on a reader thread and lets other threads search or
 * await the text. The reader appends to text_ under mutex_ and signals changed_ at each chunk or
 * end of stream. While it runs it alone uses fds_; stop() wakes it through stop_pipe_, joins it
 * and only then closes what is left.
 */
#include "tests/e2e/harness/output_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace e2e {

OutputCapture::~OutputCapture() { stop(); }

void OutputCapture::start(int stdout_fd, int stderr_fd) {
  fds_[out] = stdout_fd;
  fds_[err] = stderr_fd;
  // A negative descriptor counts as ended at once, so no wait hangs on it.
  ended_[out] = stdout_fd < 0;
  ended_[err] = stderr_fd < 0;
  if (pipe2(stop_pipe_, O_CLOEXEC) != 0) stop_pipe_[0] = stop_pipe_[1] = -1;
  reader_ = std::thread([this] { read_loop(); });
}

void OutputCapture::read_loop() {
  char buffer[65536];
  for (;;) {
    pollfd polled[3];
    int stream_of[3];
    int count = 0;
    // The set is rebuilt without ended streams, and stream_of maps slots back: with only err open
    // it sits in slot 0 and the stop pipe in slot 1.
    for (int stream : {out, err}) {
      if (fds_[stream] < 0) continue;
      polled[count] = {fds_[stream], POLLIN, 0};
      stream_of[count++] = stream;
    }
    if (count == 0) break;
    polled[count] = {stop_pipe_[0], POLLIN, 0};
    if (poll(polled, count + 1, -1) < 0) continue;
    // Stopping wins over pending output, which is then dropped; wait_for_end() first if the rest
    // matters.
    if (polled[count].revents != 0) break;
    for (int i = 0; i < count; ++i) {
      // Tests for any event, not just POLLIN: a hang-up may come alone, and only the read
      // returning 0 retires that stream.
      if (polled[i].revents == 0) continue;
      int stream = stream_of[i];
      ssize_t got = read(fds_[stream], buffer, sizeof buffer);
      std::lock_guard lock(mutex_);
      if (got > 0) {
        text_[stream].append(buffer, static_cast<size_t>(got));
      } else {
        close(fds_[stream]);
        fds_[stream] = -1;
        ended_[stream] = true;
      }
      changed_.notify_all();
    }
  }
}

bool OutputCapture::wait_for_end(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, timeout, [this] { return ended_[out] && ended_[err]; });
}

void OutputCapture::stop() {
  if (reader_.joinable()) {
    char byte = 1;
    if (write(stop_pipe_[1], &byte, 1) < 0) {
      // The reader then ends with the pipes; nothing else can be done here.
    }
    reader_.join();
  }
  // Joining first keeps the reader from polling closed descriptors. With -1 stored, a second
  // stop() closes nothing.
  for (int* fd : {&fds_[out], &fds_[err], &stop_pipe_[0], &stop_pipe_[1]}) {
    if (*fd >= 0) close(*fd);
    *fd = -1;
  }
  std::lock_guard lock(mutex_);
  ended_[out] = ended_[err] = true;
  changed_.notify_all();
}

std::string OutputCapture::text(Stream stream) const {
  std::lock_guard lock(mutex_);
  return text_[stream];
}

bool OutputCapture::wait_for(Stream stream, const std::string& needle,
                             std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  // The end of the stream also ends the wait, so the text is searched again below to tell the two
  // cases apart. Output from before the call counts as well.
  changed_.wait_for(lock, timeout, [&] {
    return text_[stream].find(needle) != std::string::npos || ended_[stream];
  });
  return text_[stream].find(needle) != std::string::npos;
}

}  // namespace e2e
