/*
 * Finds out whether a fixture can be mounted by trying it on an empty tree in a child process, and
 * keeps the answer as a text that is empty on success.
 */
#include "tests/e2e/harness/sysfs_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>

#include "tests/e2e/harness/child_setup.h"
#include "tests/support/sysfs_tree.h"

namespace e2e {
namespace {

std::string probe_fixture_mount() {
  SysfsTree empty;
  if (empty.root().empty()) return "cannot make a scratch directory";
  const SysClassMount mount = plan_sys_class_mount(empty.root());
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return "pipe failed";
  const int status = exit_status_in_child(
      [&] {
        // The probe must not outlive the test process, even if that is killed meanwhile.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(report[0]);
        return enter_fixture_mount(mount, report[1]) ? 0 : 1;
      },
      std::chrono::seconds(10));
  // While the parent holds a write end too, the pipe cannot reach end of file.
  close(report[1]);
  std::string problem = read_child_failure(report[0], std::chrono::seconds(1));
  close(report[0]);
  if (problem.empty() && status == -1) return "the probe hung or was killed";
  if (problem.empty() && status != 0) return "the probe failed without saying why";
  return problem;
}

}  // namespace

const std::string& fixture_mount_problem() {
  // A function-local static runs the probe at the first call and reuses its result afterwards.
  static const std::string problem = probe_fixture_mount();
  return problem;
}

bool can_mount_fixtures() { return fixture_mount_problem().empty(); }

}  // namespace e2e
