#pragma once
#include <chrono>
#include <string>

#include "tests/support/sysfs_tree.h"

// Steps a forked child takes before exec. Everything is prepared in the parent: between
// fork and exec only async-signal-safe calls are allowed (the test process has threads).
namespace e2e {

// ---- Parent side ----
// Reads what a child reported before exec: empty when the pipe closed with nothing in it
// (the exec succeeded), else "step: reason". Bounded by `timeout`.
std::string read_child_failure(int fd, std::chrono::milliseconds timeout);

// ---- Child side (async-signal-safe) ----
// The sysfs fixture's mount namespace (sysfs_tree.h), planned in the parent.
bool enter_fixture_mount(const SysClassMount& mount, int report_fd);
// RLIMIT_FSIZE of `bytes`; SIGXFSZ is ignored (and stays so across exec), so a write past
// the limit fails with EFBIG rather than ending the program.
bool limit_file_size(long bytes, int report_fd);
// An effective uid 0 (real root, or root of the fixture's user namespace) gives up every
// capability for good, so file modes bind the program as they bind an ordinary user.
bool drop_privileges(int report_fd);
void report_child_failure(int report_fd, const char* step, int error);

}  // namespace e2e
