#pragma once
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/e2e/harness/app_window.h"
#include "tests/e2e/harness/child_process.h"

namespace e2e {

// How to launch. Designated initializers keep a case short:
//   auto app = e2e::launch({.args = {"--theme", "nord"}});
struct LaunchOptions {
  std::vector<std::string> args;
  // The program inherits the test's environment without DISPLAY and QUILLKIT_*, gets
  // DISPLAY of the private server, then these on top, then loses the unset names.
  std::map<std::string, std::string> env = {};
  std::vector<std::string> unset_env = {};
  // A directory holding class/ shown to the program as /sys/class (tests start with
  // E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE()); empty: the machine's own.
  std::string sysfs_fixture = {};
  std::string working_dir = {};
  // false: run on a server whose font path holds no fonts.
  bool fonts = true;
  // false for runs that end without a window (--help, usage errors, no display).
  bool wait_for_window = true;
  std::string program = HEATSTRIP_BINARY;
  std::string window_title = "heatstrip - util_corvid";
  std::chrono::milliseconds window_timeout = std::chrono::seconds(20);
  // Above 0: the program may not grow any file past this many bytes (RLIMIT_FSIZE), and a
  // write beyond it fails with EFBIG instead of raising SIGXFSZ.
  long max_file_size = 0;
  // The program runs without any capability, even when the test runs as root: file and
  // directory modes bind it as they bind an ordinary user.
  bool without_privileges = false;
  // A server of the test's own (XvfbServer::start_unshared) instead of the shared one.
  const XvfbServer* server = nullptr;
  // Standard output is a pipe nothing reads (as in `heatstrip | sleep 60`), one page
  // large: a write to it blocks once 4096 bytes wait. stdout_text() stays empty.
  bool unread_stdout = false;
};

// A launched program and its window. The program is killed when this goes away, and when
// the test has failed by then, everything it printed is shown.
class RunningApp {
 public:
  RunningApp() = default;
  RunningApp(const RunningApp&) = delete;
  RunningApp& operator=(const RunningApp&) = delete;
  ~RunningApp();

  bool has_window() const { return window.found(); }

  AppWindow window;
  ChildProcess process;
};

// Starts the program and, unless told otherwise, waits until its window is mapped; any
// failure on the way fails the test with the program's output. Check has_window() (with
// ASSERT_TRUE) before driving the window.
std::unique_ptr<RunningApp> launch(const LaunchOptions& options = {});
// The program on the empty fixture tree. Without sensors nothing changes the window after
// the start, so two captures of it may be compared pixel for pixel.
std::unique_ptr<RunningApp> launch_without_sensors(std::vector<std::string> args = {},
                                                   std::map<std::string, std::string> env = {});

}  // namespace e2e
