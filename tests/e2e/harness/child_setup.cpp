#include "tests/e2e/harness/child_setup.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace e2e {
namespace {

bool write_file(const char* path, const std::string& text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// Like `unshare -rm`: root inside, mapped to the caller's own ids outside.
bool enter_user_and_mount_namespace(const FixtureMountPlan& plan) {
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  // The kernel wants setgroups denied before an unprivileged gid_map is accepted.
  write_file("/proc/self/setgroups", "deny");
  return write_file("/proc/self/uid_map", plan.uid_map) &&
         write_file("/proc/self/gid_map", plan.gid_map);
}

}  // namespace

FixtureMountPlan plan_fixture_mount(const std::string& fixture_root) {
  return {fixture_root + "/class", "0 " + std::to_string(geteuid()) + " 1\n",
          "0 " + std::to_string(getegid()) + " 1\n"};
}

bool enter_fixture_mount(const FixtureMountPlan& plan, int report_fd) {
  if (unshare(CLONE_NEWNS) != 0 && !enter_user_and_mount_namespace(plan)) {
    report_child_failure(report_fd, "unshare(CLONE_NEWNS) and unshare(CLONE_NEWUSER|CLONE_NEWNS)",
                         errno);
    return false;
  }
  // Without this the bind mount would propagate back into the shared host namespace.
  if (mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    report_child_failure(report_fd, "making / private", errno);
    return false;
  }
  if (mount(plan.source.c_str(), "/sys/class", nullptr, MS_BIND | MS_REC, nullptr) != 0) {
    report_child_failure(report_fd, "bind-mounting the fixture onto /sys/class", errno);
    return false;
  }
  return true;
}

bool limit_file_size(long bytes, int report_fd) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  if (sigaction(SIGXFSZ, &ignore, nullptr) != 0) {
    report_child_failure(report_fd, "ignoring SIGXFSZ", errno);
    return false;
  }
  rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    report_child_failure(report_fd, "setrlimit(RLIMIT_FSIZE)", errno);
    return false;
  }
  return true;
}

bool drop_privileges(int report_fd) {
  if (geteuid() != 0) return true;
  // Without the securebits, exec would hand uid 0 its full set again.
  if (prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED) != 0) {
    report_child_failure(report_fd, "prctl(PR_SET_SECUREBITS)", errno);
    return false;
  }
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct none[_LINUX_CAPABILITY_U32S_3] = {};
  if (syscall(SYS_capset, &header, none) != 0) {
    report_child_failure(report_fd, "capset", errno);
    return false;
  }
  return true;
}

void report_child_failure(int report_fd, const char* step, int error) {
  char digits[16];
  int length = 0;
  unsigned value = static_cast<unsigned>(error);
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && length < 15);
  char message[256];
  size_t used = 0;
  for (const char* c = step; *c && used < 200; ++c) message[used++] = *c;
  message[used++] = '\0';
  while (length > 0) message[used++] = digits[--length];
  if (write(report_fd, message, used) < 0) {
    // Nothing more a dying child can do.
  }
}

std::string read_child_failure(int fd, std::chrono::milliseconds timeout) {
  std::string report;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    pollfd polled{fd, POLLIN, 0};
    int ready = left.count() > 0 ? poll(&polled, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return "no word from the child before exec (timed out)";
    char buffer[256];
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) break;
    report.append(buffer, static_cast<size_t>(got));
  }
  size_t split = report.find('\0');
  if (split == std::string::npos) return report;
  int error = std::atoi(report.c_str() + split + 1);
  return report.substr(0, split) + " failed: " + std::strerror(error);
}

}  // namespace e2e
