#pragma once
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>

// Standard output that cannot hang the program. Whoever reads it (`heatstrip | less`,
// `| sleep 60`) may stop reading, and a write to a full pipe then blocks until they go
// on: on the window's thread that would freeze the window, and in a run without a window
// it would keep a stop signal from ending the run.

/* The window's console */
// The bytes written to a descriptor by a thread of its own, so that the writer never
// waits for the reader. Past `bound` bytes waiting, a text is dropped whole and a line
// says so on `notices` (once, until everything waiting has been written again).
// Made with new and never deleted: its thread may be blocked in a write when the process
// ends, so nothing it uses may go away before that.
class OutputQueue {
 public:
  OutputQueue(int fd, std::size_t bound, int notices);
  OutputQueue(const OutputQueue&) = delete;
  OutputQueue& operator=(const OutputQueue&) = delete;
  ~OutputQueue() = delete;

  // Never blocks on the descriptor; false when the text was dropped.
  bool push(std::string_view text);
  // Waits until everything queued has been written, as long as the reader keeps taking
  // bytes: returns once `patience` passes without a byte written.
  void drain(std::chrono::milliseconds patience);

 private:
  void write_forever();

  const int fd_;
  const std::size_t bound_;
  const int notices_;
  std::once_flag writer_started_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> queued_;
  std::size_t waiting_bytes_ = 0;  // queued and not yet written, the text being written too
  std::uint64_t written_bytes_ = 0;
  bool dropping_ = false;
};

inline constexpr std::size_t console_queue_bound = std::size_t(1) << 20;
inline constexpr char console_dropped_line[] =
    "heatstrip: standard output is not being read; console output is dropped\n";

// The window's console report: a stream over standard output through an OutputQueue of
// console_queue_bound bytes, with notices on standard error. At exit what is still queued
// gets its reader's pace, but no more than a quarter second once the reader stops.
FILE* window_console();

/* A run without a window */
// A stream over `fd` that writes as a blocking one would, until a stop signal has arrived
// (stop_requested): from then on a reader that takes no byte for `patience` is given up
// on, and that write and every later one fails.
FILE* open_stoppable_output(int fd, std::chrono::milliseconds patience = std::chrono::seconds(1));
