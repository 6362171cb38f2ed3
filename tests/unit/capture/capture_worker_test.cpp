/*
 * Runs the capture worker to the end of its process inside death tests, then checks the exit
 * status, the stderr text, the CSV log and the PNG. The child side opens the global event_log,
 * paints a window when a screenshot is wanted, and hands over to the worker. Results come back to
 * the parent through files in the fixture's scratch directory. Setup failures in the child exit
 * with 98 or 99, which no test expects, so they cannot pass for a worker result.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/xvfb_server.h"
#include "tests/unit/capture/png_decode.h"
#include "tests/support/scratch_dir.h"
#include "toolkit/capture/capture_worker.h"
#include "toolkit/capture/event_log.h"
#include "toolkit/capture/stop_signal.h"
#include "toolkit/render/frame.h"

// The worker ends its process, so every run happens in a child process of a death test;
// the parent then looks at the files the child left.

namespace {

using Bytes = std::vector<std::uint8_t>;

// A line without a well-formed stamp is kept whole, so the header passes through unchanged while a
// row with a broken timestamp fails the later comparison.
std::vector<std::string> untimed_lines(const std::string& path) {
  std::vector<std::string> lines;
  std::istringstream in(read_whole_file(path));
  static const std::regex stamp(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ,)");
  for (std::string line; std::getline(in, line);)
    lines.push_back(std::regex_replace(line, stamp, ""));
  return lines;
}

bool file_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

CaptureWorkerConfig worker_config(const std::string& screenshot_path, bool logging,
                                  double interval, int verbosity = 0) {
  CaptureWorkerConfig config;
  // Fixed readings make the sample row predictable: it has to end in "48000,87".
  config.read_logged_values = [] { return std::vector<std::string>{"48000", "87"}; };
  config.screenshot_path = screenshot_path;
  config.logging = logging;
  config.interval_seconds = interval;
  config.verbosity = verbosity;
  return config;
}

/* What the child processes do */

void open_log_or_exit(const std::string& path) {
  std::string error;
  // _exit skips exit handlers and static destructors, so nothing else in the child can write to
  // the log or change the status.
  if (!event_log.open(path, "heatstrip", {"max_temp_millic", "battery_percent"}, error)) _exit(99);
}

// The worker photographs the last frame painted, so the window gets one.
Window red_or_black_window(Display* display, unsigned long background) {
  Window window =
      XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 40, 30, 0, 0, background);
  XMapWindow(display, window);
  repaint_frame(display, window, background, nullptr);
  // The round trip makes the server process the map and the painting before the worker starts to
  // look at them.
  XSync(display, False);
  return window;
}

[[noreturn]] void run_with_stop_already_requested(const std::string& log_path) {
  open_log_or_exit(log_path);
  // The flag is set before the worker starts, so the test needs no signal and no timing. The empty
  // screenshot path lets it pass a null display.
  stop_requested = 1;
  capture_worker(nullptr, 0, worker_config("", true, 5.0));
}

// An empty path switches that output off. The pipe, the log and the handler are all in place
// before the worker starts, so the signal sent at the end meets a complete setup.
[[noreturn]] void run_until_signal(const std::string& log_path, const std::string& shot_path,
                                   int signal_number) {
  create_wake_pipe();
  Display* display = nullptr;
  Window window = 0;
  if (!shot_path.empty()) {
    display = XOpenDisplay(XvfbServer::shared().display_name().c_str());
    if (!display) _exit(98);
    window = red_or_black_window(display, 0xFF0000);
  }
  if (!log_path.empty()) open_log_or_exit(log_path);
  install_stop_signal_handler();
  start_capture_worker(display, window, worker_config(shot_path, !log_path.empty(), 30.0));
  // Gives the worker time to write its first row and begin waiting; with a 30 s interval no second
  // row can fall due before the signal.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  kill(getpid(), signal_number);
  // pause returns once a handled signal has been delivered, so the loop holds this thread until
  // the worker ends the process.
  for (;;) pause();
}

[[noreturn]] void run_screenshot(const std::string& log_path, const std::string& shot_path,
                                 unsigned long background, int verbosity) {
  Display* display = XOpenDisplay(XvfbServer::shared().display_name().c_str());
  if (!display) _exit(98);
  Window window = red_or_black_window(display, background);
  open_log_or_exit(log_path);
  capture_worker(display, window, worker_config(shot_path, true, 5.0, verbosity));
}

class CaptureWorkerDeathTest : public ::testing::Test {
 protected:
  void start_x_server() { ASSERT_TRUE(XvfbServer::shared().running()) << "no X server"; }

  ScratchDir dir;
  // Both paths are built from dir, so dir has to stay declared before them.
  std::string log_path = dir.file("run.csv");
  std::string shot_path = dir.file("shot.png");
};

// The shutdown row keeps one empty column for each of the two value fields, hence the two trailing
// commas.
const std::vector<std::string> one_row_then_shutdown = {
    "timestamp,app,event,max_temp_millic,battery_percent",
    "heatstrip,sample,48000,87",
    "heatstrip,shutdown,,",
};

TEST_F(CaptureWorkerDeathTest, AStopAlreadyRequestedEndsAfterTheFirstRow) {
  EXPECT_EXIT(run_with_stop_already_requested(log_path), testing::ExitedWithCode(0), "");
  EXPECT_EQ(untimed_lines(log_path), one_row_then_shutdown);
}

TEST_F(CaptureWorkerDeathTest, SigtermWakesTheWorkerOutOfItsWait) {
  auto started = std::chrono::steady_clock::now();
  // The next row would only be due after 30 s.
  EXPECT_EXIT(run_until_signal(log_path, "", SIGTERM), testing::ExitedWithCode(0), "");
  // The measured time includes starting the child and its 300 ms sleep. The limit is half the 30 s
  // interval, so slow machines have room but a worker that waits out its interval fails.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(15))
      << "the worker slept through the signal";
  EXPECT_EQ(untimed_lines(log_path), one_row_then_shutdown);
}

TEST_F(CaptureWorkerDeathTest, SigintWhileSettlingEndsWithoutAScreenshot) {
  start_x_server();
  // The pattern "^$" demands silence on stderr, so an interrupted screenshot must not be reported
  // as an error.
  EXPECT_EXIT(run_until_signal("", shot_path, SIGINT), testing::ExitedWithCode(0), "^$");
  EXPECT_FALSE(file_exists(shot_path));
}

TEST_F(CaptureWorkerDeathTest, WritesTheSettledScreenshotThenTheShutdownRow) {
  start_x_server();
  struct Case {
    int verbosity;
    std::string stderr_pattern;
  };
  const std::vector<Case> cases = {
      {0, "^screenshot written to " + shot_path + "\n$"},
      {-1, "^$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("verbosity " + std::to_string(c.verbosity));
    // The log appends to an existing file, so without this the second case would also find the
    // rows of the first.
    unlink(log_path.c_str());
    EXPECT_EXIT(run_screenshot(log_path, shot_path, 0xFF0000, c.verbosity),
                testing::ExitedWithCode(0), c.stderr_pattern);
    EXPECT_EQ(untimed_lines(log_path), one_row_then_shutdown);
    std::string png = read_whole_file(shot_path);
    int width = 0, height = 0;
    Bytes rgb;
    std::string message;
    ASSERT_TRUE(decode_with_libpng(Bytes(png.begin(), png.end()), width, height, rgb, message))
        << message;
    EXPECT_EQ(width, 40);
    EXPECT_EQ(height, 30);
    Bytes red;
    // The expected image is 1200 pixels of three bytes, 3600 bytes in all; the comparison also
    // fails if the decoded length differs.
    for (int i = 0; i < 40 * 30; ++i) red.insert(red.end(), {0xFF, 0x00, 0x00});
    EXPECT_TRUE(rgb == red) << "the screenshot is not the red window";
  }
}

TEST_F(CaptureWorkerDeathTest, AFailedScreenshotEndsWithStatusOneAfterTheShutdownRow) {
  start_x_server();
  // Painting black provokes the failure. The shutdown row must still be written before the process
  // ends with status 1.
  EXPECT_EXIT(run_screenshot(log_path, shot_path, 0x000000, 0), testing::ExitedWithCode(1),
              "^error: screenshot is solid black after retries\n$");
  EXPECT_EQ(untimed_lines(log_path), one_row_then_shutdown);
  EXPECT_FALSE(file_exists(shot_path));
}

}  // namespace
