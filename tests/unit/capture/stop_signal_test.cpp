/*
 * Tests the stop-signal handler, first by calling it directly with and without the wake pipe, then
 * by raising real signals in a child process.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "toolkit/capture/stop_signal.h"

namespace {

// The flag and the pipe are process-wide; every test leaves them as it found them.
class StopSignal : public ::testing::Test {
 protected:
  void TearDown() override {
    for (int& end : wake_pipe) {
      if (end >= 0) close(end);
      end = -1;
    }
    stop_requested = 0;
  }
};

TEST_F(StopSignal, HandlerSetsTheFlagWritesOneByteAndKeepsErrno) {
  create_wake_pipe();
  ASSERT_GE(wake_pipe[0], 0);
  ASSERT_GE(wake_pipe[1], 0);
  for (int end : wake_pipe) {
    EXPECT_TRUE(fcntl(end, F_GETFL) & O_NONBLOCK);
    EXPECT_TRUE(fcntl(end, F_GETFD) & FD_CLOEXEC);
  }
  // A value the handler's own calls would hardly produce, so a clobbered errno is noticed.
  errno = EDOM;
  on_stop_signal(SIGTERM);
  EXPECT_EQ(errno, EDOM);
  EXPECT_EQ(stop_requested, 1);
  char bytes[4] = {};
  // Asks for four bytes, so a result of 1 proves that just one was waiting.
  EXPECT_EQ(read(wake_pipe[0], bytes, sizeof bytes), 1);
  EXPECT_EQ(bytes[0], 1);
}

TEST_F(StopSignal, HandlerOnlySetsTheFlagWithoutAPipe) {
  on_stop_signal(SIGINT);
  EXPECT_EQ(stop_requested, 1);
}

TEST(StopSignalDeathTest, BothSignalsReachTheHandler) {
  // EXPECT_EXIT runs the block in a child process, so the installed handler never reaches the test
  // runner. An uncaught signal would kill the child instead of giving exit code 7.
  for (int signal_number : {SIGTERM, SIGINT}) {
    EXPECT_EXIT(
        {
          install_stop_signal_handler();
          raise(signal_number);
          _exit(stop_requested == 1 ? 7 : 8);
        },
        testing::ExitedWithCode(7), "")
        << strsignal(signal_number);
  }
}

}  // namespace
