#include "tests/e2e/harness/sysfs_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/e2e/harness/child_setup.h"
#include "tests/support/scratch_dir.h"

namespace e2e {
namespace {

std::string probe_fixture_mount() {
  ScratchDir scratch;
  if (scratch.path().empty()) return "cannot make a scratch directory";
  const std::string& root = scratch.path();
  std::filesystem::create_directory(root + "/class");

  std::string problem;
  FixtureMountPlan plan = plan_fixture_mount(root);
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    problem = "pipe failed";
  } else if (pid_t pid = fork(); pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    close(report[0]);
    _exit(enter_fixture_mount(plan, report[1]) ? 0 : 1);
  } else {
    close(report[1]);
    problem = pid < 0 ? "fork failed" : read_child_failure(report[0], std::chrono::seconds(10));
    close(report[0]);
    if (pid > 0) {
      int status = 0;
      bool reaped = false;
      for (int tries = 0; tries < 500 && !reaped; ++tries) {
        reaped = waitpid(pid, &status, WNOHANG) == pid;
        if (!reaped) std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        if (problem.empty()) problem = "the probe hung";
      } else if (problem.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        problem = "the probe failed without saying why";
      }
    }
  }
  return problem;
}

}  // namespace

const std::string& fixture_mount_problem() {
  static const std::string problem = probe_fixture_mount();
  return problem;
}

bool can_mount_fixtures() { return fixture_mount_problem().empty(); }

std::string project_fixture(const std::string& name) {
  return std::string(HEATSTRIP_SOURCE_DIR) + "/tests/fixtures/" + name;
}

}  // namespace e2e
