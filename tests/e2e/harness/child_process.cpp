/*
 * Forks and executes one program, feeds its output to output_ and follows it until its exit status
 * is collected. start() prepares arguments, environment and mount plan, then forks; the child
 * applies its setup steps and execs, and a close-on-exec pipe tells the parent which step failed,
 * if one did. Every state query and kill goes through reap(), the one place that sets ended_, so a
 * pid that has been waited for is not signalled again. One object serves one start, since nothing
 * resets ended_.
 */
#include "tests/e2e/harness/child_process.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <sstream>
#include <thread>
#include <utility>

#include "tests/e2e/harness/child_setup.h"

namespace e2e {
namespace {

constexpr std::chrono::milliseconds poll_step{10};

// The result points into `strings`, which must outlive it unchanged. execve finds the end of the
// array by the closing null pointer.
std::vector<char*> pointers_to(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

struct Pipe {
  int read = -1;
  int write = -1;
  // Close-on-exec keeps these descriptors out of the program, and lets a successful exec close the
  // report pipe.
  bool open() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    read = fds[0];
    write = fds[1];
    return true;
  }
  // -1 marks a closed end, so this also works on a pipe that was not opened.
  void close_both() {
    for (int* fd : {&read, &write}) {
      if (*fd >= 0) close(*fd);
      *fd = -1;
    }
  }
};

// The forked child; never returns.
[[noreturn]] void run_child(pid_t parent, const ProcessSpec& request, const SysClassMount* mount,
                            char* const* argv, char* const* envp, const Pipe& out,
                            const Pipe& err, const Pipe& report) {
  // The order matters: with the parent check first, a parent dying between the two calls would
  // leave the child running with no signal to come.
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != parent) _exit(127);  // the test died before the line above
  int null_fd = open("/dev/null", O_RDONLY);
  // dup2 copies do not inherit close-on-exec, so descriptors 0 to 2 reach the program while the
  // pipe originals close at exec.
  if (null_fd < 0 || dup2(null_fd, 0) < 0 || dup2(out.write, 1) < 0 || dup2(err.write, 2) < 0) {
    report_child_failure(report.write, "redirecting standard streams", errno);
    _exit(127);
  }
  // The mount comes before drop_privileges, which gives up the capabilities that mounting needs.
  // chdir follows both, so the directory is looked up in the fixture's view and with the program's
  // own rights.
  if (mount && !enter_fixture_mount(*mount, report.write)) _exit(127);
  if (request.max_file_size > 0 && !limit_file_size(request.max_file_size, report.write)) _exit(127);
  if (request.without_privileges && !drop_privileges(report.write)) _exit(127);
  if (!request.working_dir.empty() && chdir(request.working_dir.c_str()) != 0) {
    report_child_failure(report.write, "chdir", errno);
    _exit(127);
  }
  // Returns only on failure. On success the report pipe closes empty, which the parent reads as
  // "started".
  execve(request.program.c_str(), argv, envp);
  report_child_failure(report.write, "execve", errno);
  _exit(127);
}

}  // namespace

// The kill comes before closing the unread pipe: a program still writing would otherwise meet a
// broken pipe instead of a full one.
ChildProcess::~ChildProcess() {
  kill_now();
  output_.stop();
  if (unread_stdout_ >= 0) close(unread_stdout_);
}

bool ChildProcess::start(const ProcessSpec& request) {
  program_ = request.program;
  std::vector<std::string> arg_strings{request.program};
  arg_strings.insert(arg_strings.end(), request.args.begin(), request.args.end());
  std::vector<std::string> env_strings = request.environment;
  std::vector<char*> argv = pointers_to(arg_strings);
  std::vector<char*> envp = pointers_to(env_strings);
  std::optional<SysClassMount> mount;
  if (!request.sysfs_fixture.empty()) mount = plan_sys_class_mount(request.sysfs_fixture);

  Pipe out, err, report;
  if (!out.open() || !err.open() || !report.open()) {
    out.close_both(), err.close_both(), report.close_both();
    ADD_FAILURE() << "cannot start " << request.program << ": pipe failed";
    return false;
  }
  // The smallest pipe there is, so that a little output fills it.
  if (request.unread_stdout) fcntl(out.write, F_SETPIPE_SZ, 4096);
  // Taken before the fork, because a child orphaned at once would get its new parent's id from
  // getppid().
  pid_t parent = getpid();
  pid_t pid = fork();
  if (pid == 0) {
    run_child(parent, request, mount ? &*mount : nullptr, argv.data(), envp.data(), out, err, report);
  }
  // The parent has to drop its write ends, or neither the output reader nor read_child_failure
  // would ever see end of file.
  close(out.write);
  close(err.write);
  close(report.write);
  if (pid < 0) {
    close(out.read), close(err.read), close(report.read);
    ADD_FAILURE() << "cannot start " << request.program << ": fork failed";
    return false;
  }
  pid_ = pid;
  // The swap leaves -1 in out.read, which output_ treats as a stream that has already ended.
  // Holding the real read end open makes the program block on a full pipe.
  if (request.unread_stdout) std::swap(unread_stdout_, out.read);
  // From here output_ owns both read ends and closes them.
  output_.start(out.read, err.read);
  std::string failure = read_child_failure(report.read, std::chrono::seconds(10));
  close(report.read);
  // The child may already have left with 127 by itself; kill_now() then only reaps it.
  if (!failure.empty()) {
    kill_now();
    ADD_FAILURE() << "cannot start " << request.program << ": " << failure;
    return false;
  }
  return true;
}

// waitpid hands out a status once, so ended_ keeps it and later calls answer from there. False
// means still running, not started, or a failed wait.
bool ChildProcess::reap(bool block) {
  if (ended_) return true;
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t got;
  do {
    got = waitpid(pid_, &status, block ? 0 : WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got != pid_) return false;
  // ended_ is set whether or not the output is complete: the wait below is capped because a
  // descendant that inherited the pipes can hold them open.
  ended_ = exit_status_from_wait(status);
  // The pipes close with the process; give the reader the moment it needs for the rest.
  output_.wait_for_end(std::chrono::seconds(2));
  return true;
}

// Not const: asking may reap the process and fill ended_.
bool ChildProcess::running() { return pid_ > 0 && !reap(false); }

void ChildProcess::send_signal(int signal) {
  // If the process dies between the check and the kill, the unreaped zombie still holds its pid,
  // so no other process can be hit.
  if (running()) kill(pid_, signal);
}

void ChildProcess::kill_now() {
  if (!running()) return;
  kill(pid_, SIGKILL);
  reap(true);
}

// Without a started process the result is not_started. After a time-out ended_ holds the real wait
// status, so a second call returns that instead of timed_out.
ExitStatus ChildProcess::wait_for_exit(std::chrono::milliseconds timeout) {
  if (pid_ <= 0) return {};
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!reap(false)) {
    if (std::chrono::steady_clock::now() >= deadline) {
      kill_now();
      ADD_FAILURE() << program_ << " did not end within " << timeout.count()
                    << " ms; killed it.\n" << transcript();
      return {ExitStatus::Kind::timed_out, 0};
    }
    std::this_thread::sleep_for(poll_step);
  }
  return *ended_;
}

bool ChildProcess::still_running_after(std::chrono::milliseconds period) {
  auto deadline = std::chrono::steady_clock::now() + period;
  while (std::chrono::steady_clock::now() < deadline) {
    if (!running()) return false;
    std::this_thread::sleep_for(poll_step);
  }
  // Asks once more, since the process may have ended during the last sleep.
  return running();
}

bool ChildProcess::wait_for_stdout(const std::string& needle,
                                   std::chrono::milliseconds timeout) const {
  return output_.wait_for(OutputCapture::out, needle, timeout);
}

bool ChildProcess::wait_for_stderr(const std::string& needle,
                                   std::chrono::milliseconds timeout) const {
  return output_.wait_for(OutputCapture::err, needle, timeout);
}

std::string ChildProcess::stdout_text() const { return output_.text(OutputCapture::out); }

std::string ChildProcess::stderr_text() const { return output_.text(OutputCapture::err); }

std::string ChildProcess::transcript() const {
  std::string text = "---- standard output of " + program_ + " ----\n" + stdout_text();
  text += "\n---- standard error ----\n" + stderr_text();
  if (ended_) {
    std::ostringstream status;
    status << *ended_;
    text += "\n---- " + status.str() + " ----";
  }
  return text + "\n";
}

}  // namespace e2e
