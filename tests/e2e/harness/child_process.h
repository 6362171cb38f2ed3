#pragma once
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/e2e/harness/exit_status.h"
#include "tests/e2e/harness/output_capture.h"

namespace e2e {

// What to run and how.
struct ProcessSpec {
  std::string program;
  std::vector<std::string> args;         // after argv[0]
  std::vector<std::string> environment;  // the whole environment, "NAME=VALUE" each
  std::string working_dir;               // empty: the test's own
  std::string sysfs_fixture;             // empty: the real /sys
  long max_file_size = 0;                // above 0: RLIMIT_FSIZE, with SIGXFSZ ignored
  bool without_privileges = false;       // see drop_privileges (child_setup.h)
  bool unread_stdout = false;            // see LaunchOptions (running_app.h)
};

// One launched program: its output is captured from the start, every wait is bounded, and
// it dies with the test process (PR_SET_PDEATHSIG) or at the latest with this object.
class ChildProcess {
 public:
  ChildProcess() = default;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  // ---- Starting ----
  // Fails the test (ADD_FAILURE, with the reason) and returns false when it cannot start.
  bool start(const ProcessSpec& request);
  int pid() const { return pid_; }

  // ---- Process state ----
  bool running();
  // The status once it has ended (as far as anything asked), none while it runs.
  const std::optional<ExitStatus>& ended() const { return ended_; }
  void send_signal(int signal);
  // Waits for the end; at the time-out kills it, fails the test with its output, and
  // returns a timed_out status. Once ended, all output is in.
  ExitStatus wait_for_exit(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // True when it is still running after `period` (for "this must not end it" checks).
  bool still_running_after(std::chrono::milliseconds period);
  void kill_now();

  // ---- Output ----
  bool wait_for_stdout(const std::string& needle,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  bool wait_for_stderr(const std::string& needle,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  std::string stdout_text() const;
  std::string stderr_text() const;
  // Both streams, labelled, for failure messages.
  std::string transcript() const;

 private:
  bool reap(bool block);

  std::string program_;
  int pid_ = -1;
  std::optional<ExitStatus> ended_;
  OutputCapture output_;
  int unread_stdout_ = -1;  // the read end of an unread standard output, held until the end
};

}  // namespace e2e
