#pragma once
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

// A sysfs tree of a test's or a benchmark's own, in a scratch directory removed with it:
// empty, a copy of a fixture, or of a generated shape; changed while the program reads it,
// and with the faults a repository cannot hold (FIFOs, unreadable files). Paths are
// relative to the root, e.g. "class/thermal/thermal_zone0/temp": discovery takes root() as
// its sysfs root, and a launched program sees root()/class as /sys/class (below).
class SysfsTree {
 public:
  // Empty but for class/, or a copy of `fixture` (a directory holding class/).
  explicit SysfsTree(const std::string& fixture = {});
  SysfsTree(const SysfsTree&) = delete;
  SysfsTree& operator=(const SysfsTree&) = delete;
  // Closes the writers and gives every directory back its modes, so the scratch
  // directory can be removed even by an ordinary user.
  ~SysfsTree();

  const std::string& root() const { return scratch_.path(); }
  std::string path(const std::string& relative) const { return scratch_.file(relative); }

  /* Changing it (each change replaces whatever is at the path) */
  // Replaces the file whole, so that a reader never sees it half-written.
  void write(const std::string& relative, const std::string& text) const;
  // A FIFO nobody writes to: a blocking open would wait for a writer forever.
  void make_fifo(const std::string& relative) const;
  // A FIFO held open for writing by the tree and never written: a blocking read waits forever.
  void make_silent_fifo(const std::string& relative);
  void make_unreadable(const std::string& relative);
  void make_directory(const std::string& relative) const;
  void remove(const std::string& relative) const;

 private:
  ScratchDir scratch_;
  std::vector<int> writers_;
  std::vector<std::string> locked_;
};

/* Generated shapes */
// class/thermal/thermal_zoneN with type "zone_N", and hardware-monitor inputs eight to a
// class/hwmon/hwmonC (as a many-core package shows them), named "coretemp", labelled
// "Core N"; both directories exist even when empty.
struct SensorShape {
  int thermal_zones = 0;
  int hwmon_inputs = 0;
  // The first thermal zones' temp files hold no number (discovery reads and skips them).
  int unreadable_zones = 0;
};
void add_sensors(SysfsTree& tree, const SensorShape& shape);
// More sensors than a run takes, 200: thermal_zone0..19 of type "zone<i>" reading
// 30000 + 100 i, and hwmon0..8 with temp1..20_input labelled "chip<c>_t<t>" reading
// 50000 + 1000 c + 100 t.
void add_many_sensors(SysfsTree& tree);

/* The project's fixtures */
// tests/fixtures/NAME (captured trees too: tests/fixtures/sysfs/CAPTURES.md).
std::string project_fixture(const std::string& name);
// tests/fixtures/sysfs/NAME.
std::string fixture_tree(const std::string& name);

/* Reading it without hanging */
// Runs body in a forked child and returns its exit status, or -1 when it did not end
// within the time limit (the child is then killed) or died of a signal: a read that blocks
// shows up as -1 instead of hanging the caller.
int exit_status_in_child(const std::function<int()>& body, std::chrono::milliseconds limit);

/* Showing it as /sys/class to a child process */
// Made in the parent: between fork and exec the child of a process with threads may make
// only async-signal-safe calls, so every string it needs is ready before the fork.
struct SysClassMount {
  std::string source;   // ROOT/class
  std::string uid_map;  // "0 <uid> 1\n", for the user namespace of an ordinary user
  std::string gid_map;
};
SysClassMount plan_sys_class_mount(const std::string& root);
// In the child, before exec, async-signal-safe: a mount namespace of its own (as root a
// plain one; otherwise one inside a new user namespace whose root it is, like
// `unshare -rm`) in which the source covers /sys/class. Null when done, otherwise the step
// that failed, with errno saying why.
const char* enter_sys_class_mount(const SysClassMount& mount);
