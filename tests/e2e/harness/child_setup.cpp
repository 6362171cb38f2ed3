/*
 * Brings a forked child into the state a test asked for and carries a failed step back to the
 * parent. Each child-side step returns false after report_child_failure() has written the step's
 * name, a zero byte and errno in decimal to the pipe; read_child_failure() turns that into a
 * message. The child's own formatting uses only stack buffers, because another thread may have
 * held the heap lock at the fork.
 */
#include "tests/e2e/harness/child_setup.h"

#include <fcntl.h>
#include <linux/capability.h>
#include <linux/securebits.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace e2e {

bool enter_fixture_mount(const SysClassMount& mount, int report_fd) {
  const char* failed_step = enter_sys_class_mount(mount);
  if (failed_step) report_child_failure(report_fd, failed_step, errno);
  return !failed_step;
}

bool limit_file_size(long bytes, int report_fd) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  if (sigaction(SIGXFSZ, &ignore, nullptr) != 0) {
    report_child_failure(report_fd, "ignoring SIGXFSZ", errno);
    return false;
  }
  // Soft and hard limit are equal, so an unprivileged program cannot raise it again.
  rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  if (setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    report_child_failure(report_fd, "setrlimit(RLIMIT_FSIZE)", errno);
    return false;
  }
  return true;
}

bool drop_privileges(int report_fd) {
  // An ordinary user counts as done; the prctl below would fail for lack of CAP_SETPCAP.
  if (geteuid() != 0) return true;
  // Without the securebits, exec would hand uid 0 its full set again.
  if (prctl(PR_SET_SECUREBITS, SECBIT_NOROOT | SECBIT_NOROOT_LOCKED) != 0) {
    report_child_failure(report_fd, "prctl(PR_SET_SECUREBITS)", errno);
    return false;
  }
  // Has to follow the prctl, which needs a capability that this call removes. Pid 0 means the
  // caller, and version 3 spreads each set over two 32-bit words, hence the array.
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
  // Digits come out lowest first and are copied backwards below: 13 is stored as '3', '1' and sent
  // as "13". The do loop gives 0 its one digit.
  do {
    digits[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0 && length < 15);
  char message[256];
  size_t used = 0;
  // The cap keeps the message within its buffer: 200 characters, the zero byte and at most 15
  // digits make 216.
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
    // With no time left poll is skipped, as a negative timeout would make it wait forever.
    int ready = left.count() > 0 ? poll(&polled, 1, static_cast<int>(left.count())) : 0;
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) return "no word from the child before exec (timed out)";
    char buffer[256];
    ssize_t got = read(fd, buffer, sizeof buffer);
    // End of file is the normal way out: exec or the child's exit has closed the last write end.
    if (got <= 0) break;
    report.append(buffer, static_cast<size_t>(got));
  }
  // "execve", a zero byte and "2" become "execve failed: No such file or directory". Without a
  // zero byte the text is returned as it is, empty after a successful exec.
  size_t split = report.find('\0');
  if (split == std::string::npos) return report;
  int error = std::atoi(report.c_str() + split + 1);
  return report.substr(0, split) + " failed: " + std::strerror(error);
}

}  // namespace e2e
