#pragma once
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

// A sensor tree of a test's own in a scratch directory, for the faults a repository
// cannot hold (FIFOs, unreadable files) and for changes while the program reads it.
// Paths are relative to class/, e.g. "thermal/thermal_zone0/temp".
namespace e2e {

class SensorTree {
 public:
  // Empty, or a copy of `fixture` (a directory holding class/).
  explicit SensorTree(const std::string& fixture = {});
  SensorTree(const SensorTree&) = delete;
  SensorTree& operator=(const SensorTree&) = delete;
  // Closes the writers and gives every directory back its modes, so the scratch
  // directory can be removed even by an ordinary user.
  ~SensorTree();

  // For LaunchOptions::sysfs_fixture.
  const std::string& root() const { return scratch_.path(); }
  std::string path(const std::string& relative) const;

  // ---- Changing it (each change replaces whatever is at the path) ----
  // Replaces the file whole, so that a reader never sees it half-written.
  void write(const std::string& relative, const std::string& text) const;
  // A FIFO nobody writes to: a blocking open would wait for a writer forever.
  void make_fifo(const std::string& relative);
  // A FIFO held open for writing by the test and never written: a blocking read waits forever.
  void make_silent_fifo(const std::string& relative);
  void make_unreadable(const std::string& relative);
  void make_directory(const std::string& relative) const;
  void remove(const std::string& relative) const;

 private:
  ScratchDir scratch_;
  std::vector<int> writers_;
  std::vector<std::string> locked_;
};

// ---- A tree with more sensors than a run takes ----
// 200 sensors: thermal_zone0..19 of type "zone<i>" reading 30000 + 100 i, and
// hwmon0..8 with temp1..20_input labelled "chip<c>_t<t>" reading 50000 + 1000 c + 100 t.
void add_many_sensors(SensorTree& tree);

}  // namespace e2e
