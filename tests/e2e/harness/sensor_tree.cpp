/*
 * Builds and changes a sensor tree on disk, below class/ in a scratch directory. The changes turn
 * their relative path into a full one through path(), then clear the place first or, for a plain
 * file, rename over it. make_silent_fifo and make_unreadable also record what they did in writers_
 * and locked_, which the destructor needs to undo it.
 */
#include "tests/e2e/harness/sensor_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace e2e {
namespace {

namespace fs = std::filesystem;

void make_parent(const std::string& path) {
  std::error_code ignored;
  fs::create_directories(fs::path(path).parent_path(), ignored);
}

void remove_entry(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace

SensorTree::SensorTree(const std::string& fixture) {
  if (fixture.empty()) {
    // path("") is the class/ directory itself, so even an empty tree has the directory that launch
    // insists on.
    fs::create_directories(path(""));
    return;
  }
  std::error_code error;
  // The fixture's contents land directly in the root, which already exists, so its class/ becomes
  // the root's class/.
  fs::copy(fixture, root(), fs::copy_options::recursive, error);
  if (error) ADD_FAILURE() << "cannot copy the sensor tree " << fixture << ": " << error.message();
}

SensorTree::~SensorTree() {
  // This body runs before the member scratch_ is destroyed, so the directories are open again by
  // the time their contents have to be removed.
  for (int fd : writers_) close(fd);
  for (const std::string& locked : locked_) chmod(locked.c_str(), 0700);
}

std::string SensorTree::path(const std::string& relative) const {
  return root() + "/class/" + relative;
}

void SensorTree::write(const std::string& relative, const std::string& text) const {
  std::string target = path(relative);
  std::string next = target + ".next";
  make_parent(target);
  // The temporary stream is closed at the end of this statement, so the text is in the file before
  // the rename puts it in place. Both names share a directory, which keeps the rename on one file
  // system.
  std::ofstream(next, std::ios::binary) << text;
  std::error_code error;
  fs::rename(next, target, error);
  if (error) ADD_FAILURE() << "cannot write " << target << ": " << error.message();
}

void SensorTree::make_fifo(const std::string& relative) {
  std::string target = path(relative);
  remove_entry(target);
  make_parent(target);
  if (mkfifo(target.c_str(), 0644) != 0) ADD_FAILURE() << "cannot make the FIFO " << target;
}

void SensorTree::make_silent_fifo(const std::string& relative) {
  make_fifo(relative);
  // Read-write, so the open itself does not wait for a reader.
  int fd = open(path(relative).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    ADD_FAILURE() << "cannot hold the FIFO " << path(relative) << " open";
    return;
  }
  writers_.push_back(fd);
}

void SensorTree::make_unreadable(const std::string& relative) {
  std::string target = path(relative);
  if (chmod(target.c_str(), 0) != 0) ADD_FAILURE() << "cannot take the modes of " << target;
  // Plain files need no entry: deleting one depends on the modes of its directory, not on its own.
  if (fs::is_directory(target)) locked_.push_back(target);
}

void SensorTree::make_directory(const std::string& relative) const {
  std::string target = path(relative);
  remove_entry(target);
  std::error_code error;
  fs::create_directories(target, error);
  if (error) ADD_FAILURE() << "cannot make the directory " << target << ": " << error.message();
}

void SensorTree::remove(const std::string& relative) const { remove_entry(path(relative)); }

void add_many_sensors(SensorTree& tree) {
  for (int zone = 0; zone < 20; ++zone) {
    std::string dir = "thermal/thermal_zone" + std::to_string(zone);
    tree.write(dir + "/type", "zone" + std::to_string(zone) + "\n");
    tree.write(dir + "/temp", std::to_string(30000 + 100 * zone) + "\n");
  }
  for (int chip = 0; chip < 9; ++chip) {
    std::string dir = "hwmon/hwmon" + std::to_string(chip);
    for (int input = 1; input <= 20; ++input) {
      std::string stem = dir + "/temp" + std::to_string(input);
      tree.write(stem + "_label",
                 "chip" + std::to_string(chip) + "_t" + std::to_string(input) + "\n");
      // Labels are unique but readings are not: chip 0 input 20 and chip 1 input 10 both read
      // 52000.
      tree.write(stem + "_input", std::to_string(50000 + 1000 * chip + 100 * input) + "\n");
    }
  }
}

}  // namespace e2e
