#pragma once
#include <string>

// Runs that show the program a chosen sensor tree: the launcher bind-mounts FIXTURE/class
// over /sys/class inside a private mount namespace of the program alone (sysfs_tree.h).
namespace e2e {

// Probed once per process by trying it in a throw-away child: as root a plain mount
// namespace, otherwise a user namespace with a mount namespace (like `unshare -rm`).
bool can_mount_fixtures();
// Why not, for the skip message; empty when it works.
const std::string& fixture_mount_problem();

}  // namespace e2e

// First line of a test that launches with a sysfs fixture.
#define E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE()                                          \
  do {                                                                                \
    if (!::e2e::can_mount_fixtures())                                                 \
      GTEST_SKIP() << "cannot mount a sysfs fixture here: "                           \
                   << ::e2e::fixture_mount_problem();                                 \
  } while (0)
