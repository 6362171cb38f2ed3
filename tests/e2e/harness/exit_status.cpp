/*
 * Turns raw wait statuses into ExitStatus values that tests can compare, and prints them for
 * failure messages.
 */
#include "tests/e2e/harness/exit_status.h"

#include <sys/wait.h>

#include <cstring>
#include <ostream>

namespace e2e {

ExitStatus exited_with(int code) { return {ExitStatus::Kind::exited, code}; }

ExitStatus killed_by(int signal) { return {ExitStatus::Kind::signalled, signal}; }

// On Linux a raw status of 9 gives killed_by(9), and 0x0100 gives exited_with(1). Meant for ended
// processes: WEXITSTATUS has no meaning for a stopped one.
ExitStatus exit_status_from_wait(int wait_status) {
  if (WIFSIGNALED(wait_status)) return killed_by(WTERMSIG(wait_status));
  return exited_with(WEXITSTATUS(wait_status));
}

std::ostream& operator<<(std::ostream& out, const ExitStatus& status) {
  switch (status.kind) {
    case ExitStatus::Kind::exited:
      return out << "exit status " << status.value;
    case ExitStatus::Kind::signalled:
      return out << "killed by signal " << status.value << " (" << strsignal(status.value) << ")";
    case ExitStatus::Kind::timed_out:
      return out << "still running at the time-out (killed)";
    case ExitStatus::Kind::not_started:
      return out << "never started";
  }
  return out;
}

}  // namespace e2e
