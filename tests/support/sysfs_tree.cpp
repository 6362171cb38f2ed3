/*
 * Builds and changes a fake sysfs tree on disk, and lets a child process read it under a time
 * limit or see it mounted over /sys/class. Changes go through SysfsTree, which resolves relative
 * paths inside its scratch directory and remembers the descriptors and locked directories its
 * destructor must undo. For the mount, plan_sys_class_mount runs in the parent before the fork and
 * enter_sys_class_mount uses its strings in the child. Failures while changing the tree are mostly
 * reported as test failures rather than returned.
 */
#include "tests/support/sysfs_tree.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <thread>

namespace {

namespace fs = std::filesystem;

void make_parent(const std::string& path) {
  std::error_code ignored;
  fs::create_directories(fs::path(path).parent_path(), ignored);
}

void remove_path(const std::string& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

}  // namespace

// [SECTION] The tree

SysfsTree::SysfsTree(const std::string& fixture) {
  // With no fixture the tree still gets class/. Otherwise the root already exists, so the copy
  // puts the fixture's contents straight into it.
  if (fixture.empty()) {
    make_directory("class");
    return;
  }
  std::error_code error;
  fs::copy(fixture, root(), fs::copy_options::recursive, error);
  if (error) ADD_FAILURE() << "cannot copy the sysfs tree " << fixture << ": " << error.message();
}

// This body runs before scratch_ is destroyed, so locked directories can be entered again by the
// time the scratch directory removes its contents.
SysfsTree::~SysfsTree() {
  for (int fd : writers_) close(fd);
  for (const std::string& locked : locked_) chmod(locked.c_str(), 0700);
}

void SysfsTree::write(const std::string& relative, const std::string& text) const {
  std::string target = path(relative);
  // The text goes to a neighbour in the same directory first, because a rename within one
  // filesystem swaps the file in atomically. A reader that already has the old file open keeps
  // reading the old content.
  std::string next = target + ".next";
  make_parent(target);
  std::ofstream(next, std::ios::binary) << text;
  std::error_code error;
  fs::rename(next, target, error);
  if (error) ADD_FAILURE() << "cannot write " << target << ": " << error.message();
}

void SysfsTree::make_fifo(const std::string& relative) const {
  std::string target = path(relative);
  // mkfifo fails on a path that exists, so whatever is there goes first.
  remove_path(target);
  make_parent(target);
  if (mkfifo(target.c_str(), 0644) != 0) ADD_FAILURE() << "cannot make the FIFO " << target;
}

void SysfsTree::make_silent_fifo(const std::string& relative) {
  make_fifo(relative);
  // Read-write, so the open itself does not wait for a reader.
  int fd = open(path(relative).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    ADD_FAILURE() << "cannot hold the FIFO " << path(relative) << " open";
    return;
  }
  // The descriptor must stay open: once the last writer closes, a reader would get end of file
  // instead of waiting.
  writers_.push_back(fd);
}

void SysfsTree::make_unreadable(const std::string& relative) {
  std::string target = path(relative);
  if (chmod(target.c_str(), 0) != 0) ADD_FAILURE() << "cannot take the modes of " << target;
  // Only directories need their modes back for the cleanup, since deleting a file depends on the
  // permissions of its parent directory and not on its own.
  if (fs::is_directory(target)) locked_.push_back(target);
}

void SysfsTree::make_directory(const std::string& relative) const {
  std::string target = path(relative);
  remove_path(target);
  std::error_code error;
  fs::create_directories(target, error);
  if (error) ADD_FAILURE() << "cannot make the directory " << target << ": " << error.message();
}

void SysfsTree::remove(const std::string& relative) const { remove_path(path(relative)); }

// [SECTION] Generated shapes

void add_sensors(SysfsTree& tree, const SensorShape& shape) {
  for (const char* kind : {"class/thermal", "class/hwmon"}) {
    std::error_code ignored;
    fs::create_directories(tree.path(kind), ignored);
  }
  for (int i = 0; i < shape.thermal_zones; ++i) {
    const std::string zone = "class/thermal/thermal_zone" + std::to_string(i);
    // The unreadable zones are the lowest numbered ones. With unreadable_zones = 1, zone 0 holds
    // "n/a" and zone 1 holds 40250.
    const bool unreadable = i < shape.unreadable_zones;
    tree.write(zone + "/temp", unreadable ? "n/a\n" : std::to_string(40000 + 250 * i) + "\n");
    tree.write(zone + "/type", "zone_" + std::to_string(i) + "\n");
  }
  for (int i = 0; i < shape.hwmon_inputs; ++i) {
    // Eight inputs share a monitor, and their file numbers start at 1: input 9 becomes
    // hwmon1/temp2_input with 39500, labelled "Core 9".
    const std::string monitor = "class/hwmon/hwmon" + std::to_string(i / 8);
    const std::string stem = monitor + "/temp" + std::to_string(i % 8 + 1);
    tree.write(stem + "_input", std::to_string(35000 + 500 * i) + "\n");
    tree.write(stem + "_label", "Core " + std::to_string(i) + "\n");
    // Written again for each input with the same text, so a monitor has its name as soon as it has
    // one input.
    tree.write(monitor + "/name", "coretemp\n");
  }
}

// 20 zones and 9 × 20 inputs make the 200. No two hwmon labels are alike, but readings can repeat:
// chip 0 input 11 and chip 1 input 1 both read 51100.
void add_many_sensors(SysfsTree& tree) {
  for (int zone = 0; zone < 20; ++zone) {
    std::string dir = "class/thermal/thermal_zone" + std::to_string(zone);
    tree.write(dir + "/type", "zone" + std::to_string(zone) + "\n");
    tree.write(dir + "/temp", std::to_string(30000 + 100 * zone) + "\n");
  }
  for (int chip = 0; chip < 9; ++chip) {
    std::string dir = "class/hwmon/hwmon" + std::to_string(chip);
    for (int input = 1; input <= 20; ++input) {
      std::string stem = dir + "/temp" + std::to_string(input);
      tree.write(stem + "_label",
                 "chip" + std::to_string(chip) + "_t" + std::to_string(input) + "\n");
      tree.write(stem + "_input", std::to_string(50000 + 1000 * chip + 100 * input) + "\n");
    }
  }
}

// [SECTION] The project's fixtures

std::string project_fixture(const std::string& name) {
  return std::string(HEATSTRIP_SOURCE_DIR) + "/tests/fixtures/" + name;
}

std::string fixture_tree(const std::string& name) { return project_fixture("sysfs/" + name); }

// [SECTION] Reading it without hanging

int exit_status_in_child(const std::function<int()>& body, std::chrono::milliseconds limit) {
  const pid_t pid = fork();
  // _exit skips the exit handlers and stdio flushing inherited from the parent, so buffered output
  // is not written twice. Only the low 8 bits of the result reach the parent: a body returning -1
  // shows up as 255, distinct from the -1 for a timeout.
  if (pid == 0) _exit(body());
  if (pid < 0) return -1;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  // WNOHANG makes waitpid return 0 while the child still runs, so the loop can look at the
  // deadline every 10 ms or so.
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      // Waiting again after the kill reaps the child, which would otherwise remain as a zombie.
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// [SECTION] Showing it as /sys/class

namespace {

// A string_view, so that no std::string is made between fork and exec.
bool write_proc_file(const char* path, std::string_view text) {
  int fd = open(path, O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  // The kernel takes an id map in a single write, so a short write counts as failure and is not
  // continued.
  bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  return written;
}

// Like `unshare -rm`: root inside, mapped to the caller's own ids outside.
bool enter_user_and_mount_namespace(const SysClassMount& mount) {
  if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0) return false;
  // The kernel wants setgroups denied before an unprivileged gid_map is accepted.
  write_proc_file("/proc/self/setgroups", "deny");
  return write_proc_file("/proc/self/uid_map", mount.uid_map) &&
         write_proc_file("/proc/self/gid_map", mount.gid_map);
}

}  // namespace

// The ids are read here because, inside a new user namespace without a map yet, geteuid and
// getegid would no longer return the caller's own ids. A uid of 1000 gives "0 1000 1": id 0 inside
// is 1000 outside, for a range of one id.
SysClassMount plan_sys_class_mount(const std::string& root) {
  return {root + "/class", "0 " + std::to_string(geteuid()) + " 1\n",
          "0 " + std::to_string(getegid()) + " 1\n"};
}

const char* enter_sys_class_mount(const SysClassMount& mount) {
  // The plain namespace needs privileges, which an ordinary user gets only in a user namespace.
  if (unshare(CLONE_NEWNS) != 0 && !enter_user_and_mount_namespace(mount)) {
    return "unshare(CLONE_NEWNS) and unshare(CLONE_NEWUSER|CLONE_NEWNS)";
  }
  // Without this the bind mount would propagate back into the shared host namespace.
  if (::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return "making / private";
  // MS_REC brings along anything mounted below the source. The real /sys/class is covered only in
  // this namespace, and the cover goes away with the namespace's last process.
  if (::mount(mount.source.c_str(), "/sys/class", nullptr, MS_BIND | MS_REC, nullptr) != 0) {
    return "bind-mounting the fixture onto /sys/class";
  }
  return nullptr;
}
