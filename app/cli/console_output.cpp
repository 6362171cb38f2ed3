#include "app/cli/console_output.h"

#include <limits.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <thread>

#include "toolkit/capture/stop_signal.h"

namespace {

using Clock = std::chrono::steady_clock;

// At most PIPE_BUF bytes at a time: a pipe that polls writable takes that many without
// blocking, and the queue's progress is seen in steps that small.
constexpr std::size_t write_step = PIPE_BUF;

bool writable_within(int fd, int timeout_ms) {
  pollfd wanted{fd, POLLOUT, 0};
  return poll(&wanted, 1, timeout_ms) > 0;
}

// Only when it can go at once: standard error may be an unread pipe too.
void write_if_ready(int fd, std::string_view text) {
  if (!writable_within(fd, 0)) return;
  ssize_t ignored = write(fd, text.data(), text.size());
  (void)ignored;
}

// [SECTION] The window's console

ssize_t write_to_queue(void* queue, const char* data, std::size_t size) {
  // A dropped text is not a failure of the stream: the window goes on either way.
  static_cast<OutputQueue*>(queue)->push(std::string_view(data, size));
  return ssize_t(size);
}

OutputQueue* console_queue = nullptr;

void drain_console_at_exit() { console_queue->drain(std::chrono::milliseconds(250)); }

// [SECTION] A run without a window

struct StoppableOutput {
  int fd;
  std::chrono::milliseconds patience;
  bool given_up = false;  // after that, glibc's flush at exit must not wait again
};

// The reader has had its patience since the last byte it took, after a stop.
bool reader_given_up(const StoppableOutput& output, Clock::time_point last_progress) {
  return stop_requested && Clock::now() - last_progress >= output.patience;
}

ssize_t write_until_stopped(void* cookie, const char* data, std::size_t size) {
  auto& output = *static_cast<StoppableOutput*>(cookie);
  std::size_t done = 0;
  Clock::time_point last_progress = Clock::now();
  while (done < size && !output.given_up) {
    // Waits in short steps to see a stop come: a write blocked on the pipe would be
    // restarted after the stop handler ran (SA_RESTART) and never return.
    if (writable_within(output.fd, 100)) {
      const ssize_t n = write(output.fd, data + done, std::min(size - done, write_step));
      if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) break;
      if (n > 0) {
        done += std::size_t(n);
        last_progress = Clock::now();
      }
    }
    if (done < size && reader_given_up(output, last_progress)) output.given_up = true;
  }
  return done > 0 ? ssize_t(done) : -1;
}

}  // namespace

OutputQueue::OutputQueue(int fd, std::size_t bound, int notices) : fd_(fd), bound_(bound), notices_(notices) {}

bool OutputQueue::push(std::string_view text) {
  // A program that never writes gets no thread. Never joined: at exit it may be blocked
  // in a write that will never return.
  std::call_once(writer_started_, [this] { std::thread([this] { write_forever(); }).detach(); });
  bool report = false;
  {
    std::lock_guard<std::mutex> hold(mutex_);
    if (waiting_bytes_ + text.size() <= bound_) {
      queued_.emplace_back(text);
      waiting_bytes_ += text.size();
      changed_.notify_all();
      return true;
    }
    report = !dropping_;
    dropping_ = true;
  }
  if (report) write_if_ready(notices_, console_dropped_line);
  return false;
}

void OutputQueue::drain(std::chrono::milliseconds patience) {
  std::unique_lock<std::mutex> hold(mutex_);
  while (waiting_bytes_ > 0) {
    const std::uint64_t seen = written_bytes_;
    if (!changed_.wait_for(hold, patience, [&] { return waiting_bytes_ == 0 || written_bytes_ != seen; })) return;
  }
}

void OutputQueue::write_forever() {
  for (;;) {
    std::unique_lock<std::mutex> hold(mutex_);
    changed_.wait(hold, [this] { return !queued_.empty(); });
    const std::string text = std::move(queued_.front());
    queued_.pop_front();
    hold.unlock();
    // A reader that went away (EPIPE) loses the text, as it would lose any write.
    for (std::size_t done = 0; done < text.size();) {
      const ssize_t n = write(fd_, text.data() + done, std::min(text.size() - done, write_step));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      done += std::size_t(n);
      std::lock_guard<std::mutex> count(mutex_);
      written_bytes_ += std::uint64_t(n);
      changed_.notify_all();
    }
    hold.lock();
    waiting_bytes_ -= text.size();
    if (waiting_bytes_ == 0) dropping_ = false;
    changed_.notify_all();
  }
}

FILE* window_console() {
  static FILE* const stream = [] {
    console_queue = new OutputQueue(STDOUT_FILENO, console_queue_bound, STDERR_FILENO);
    std::atexit(drain_console_at_exit);
    FILE* opened = fopencookie(console_queue, "w", {nullptr, write_to_queue, nullptr, nullptr});
    // Unbuffered, each fputs reaches the queue whole, as one text.
    if (opened) setvbuf(opened, nullptr, _IONBF, 0);
    return opened;
  }();
  return stream;
}

FILE* open_stoppable_output(int fd, std::chrono::milliseconds patience) {
  auto* output = new StoppableOutput{fd, patience};  // the stream's for as long as it is open
  cookie_io_functions_t io{nullptr, write_until_stopped, nullptr,
                           [](void* cookie) {
                             delete static_cast<StoppableOutput*>(cookie);
                             return 0;
                           }};
  FILE* stream = fopencookie(output, "w", io);
  if (!stream) delete output;
  return stream;
}
