#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "app/cli/console_output.h"
#include "tests/support/sysfs_tree.h"
#include "toolkit/capture/stop_signal.h"

// Standard output whose reader stops reading: the window's console queues and drops,
// the run without a window gives up once a stop came. Everything that could hang runs
// in a child with a time limit, so a fault shows as a failure rather than a hung test.
namespace {

using namespace std::chrono_literals;

constexpr size_t page = 4096;

// Never closed: a queue's thread may be writing to it until the child exits.
struct Pipe {
  int read = -1;
  int write = -1;
  explicit Pipe(bool one_page = false) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) == 0) read = ends[0], write = ends[1];
    if (one_page) fcntl(write, F_SETPIPE_SZ, int(page));
  }
  // What comes until `size` bytes are in, or `patience_ms` passes without a byte:
  // by default whatever is in it now.
  std::string take(size_t size = SIZE_MAX, int patience_ms = 0) const {
    std::string text;
    char buffer[65536];
    pollfd ready{read, POLLIN, 0};
    while (text.size() < size && poll(&ready, 1, patience_ms) > 0) {
      const ssize_t n = ::read(read, buffer, sizeof buffer);
      if (n <= 0) break;
      text.append(buffer, size_t(n));
    }
    return text;
  }
};

// Page-long texts, each of its own letter, so that a text cut or lost shows.
std::string text_number(int k) { return std::string(page, char('a' + k % 26)); }

TEST(OutputQueue, NeverWaitsForAnUnreadPipeAndDropsWholeTextsPastItsBound) {
  const auto body = [] {
    Pipe out(true), notices;
    OutputQueue& queue = *new OutputQueue(out.write, 4 * page, notices.write);
    // What the queue took: the bound's four pages, and the page or two the pipe and the
    // writer hold by then; later a text goes in whenever the writer made room.
    std::string accepted;
    int pushed = 0;
    while (pushed < 100 && queue.push(text_number(pushed))) accepted += text_number(pushed++);
    if (accepted.size() < 4 * page || accepted.size() > 7 * page) return 10 + pushed;
    for (int more = 0; more < 10; ++more, ++pushed) {
      if (queue.push(text_number(pushed))) accepted += text_number(pushed);
    }
    if (notices.take() != console_dropped_line) return 2;
    // Once a reader comes, what was taken is all there, whole and in order.
    if (out.take(accepted.size(), 1000) != accepted) return 3;
    queue.drain(1s);
    // Dropping again is said again.
    while (queue.push(text_number(0))) {
    }
    return notices.take() == console_dropped_line ? 0 : 4;
  };
  EXPECT_EQ(exit_status_in_child(body, 10s), 0);
}

TEST(OutputQueue, DrainWaitsForAReaderButNotForOneThatStopped) {
  const auto body = [] {
    Pipe out(true), notices;
    OutputQueue& queue = *new OutputQueue(out.write, 64 * page, notices.write);
    for (int k = 0; k < 8; ++k) queue.push(text_number(k));
    queue.drain(100ms);  // nobody reads: gives up
    // A reader that takes everything: drain returns once it is all written.
    std::string read_so_far;
    std::thread reader([&] { read_so_far = out.take(8 * page, 1000); });
    queue.drain(2s);
    reader.join();
    return read_so_far.size() == 8 * page ? 0 : 1;
  };
  EXPECT_EQ(exit_status_in_child(body, 10s), 0);
}

// A stream that stands for standard output in a run without a window, over an unread
// one-page pipe, with or without a stop signal before the write.
int write_report(bool stopped, bool read) {
  Pipe out(true);
  if (stopped) stop_requested = 1;
  FILE* stream = open_stoppable_output(out.write, 500ms);
  const std::string report(16 * page, 'r');
  std::string read_back;
  std::thread reader;
  if (read) reader = std::thread([&] { read_back = out.take(report.size(), 1000); });
  std::fputs(report.c_str(), stream);
  const bool failed = std::fflush(stream) != 0 || std::ferror(stream);
  if (reader.joinable()) reader.join();
  std::fclose(stream);  // must not wait again
  if (read) return !failed && read_back == report ? 0 : 1;
  return failed ? 0 : 1;
}

TEST(StoppableOutput, GivesUpOnAStalledReaderOnlyAfterAStop) {
  struct Case {
    const char* what;
    bool stopped;
    bool read;
  };
  const Case cases[] = {
      {"read, no stop", false, true},
      {"read after a stop", true, true},
      {"unread after a stop", true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exit_status_in_child([&] { return write_report(c.stopped, c.read); }, 10s), 0) << c.what;
  }
  // Unread and no stop: the write waits for the reader, as a blocking one would.
  EXPECT_EQ(exit_status_in_child([] { return write_report(false, false); }, 500ms), -1);
}

}  // namespace
