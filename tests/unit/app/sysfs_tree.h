#pragma once
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

// A sysfs-like tree in a fresh temporary directory, removed again by the destructor.
class SysfsTree {
 public:
  SysfsTree() {
    std::string pattern = (std::filesystem::temp_directory_path() / "heatstrip-sysfs-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
    // Readable by every user, so a child that dropped root privileges can walk it.
    chmod(root_.c_str(), 0755);
  }
  ~SysfsTree() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  SysfsTree(const SysfsTree&) = delete;
  SysfsTree& operator=(const SysfsTree&) = delete;

  const std::string& root() const { return root_; }
  std::string path(const std::string& relative) const { return root_ + "/" + relative; }

  void write(const std::string& relative, const std::string& content) const {
    make_parent(relative);
    std::ofstream(path(relative), std::ios::binary | std::ios::trunc) << content;
  }
  void make_dir(const std::string& relative) const { std::filesystem::create_directories(path(relative)); }
  void make_fifo(const std::string& relative) const {
    make_parent(relative);
    mkfifo(path(relative).c_str(), 0644);
  }
  void remove(const std::string& relative) const { std::filesystem::remove_all(path(relative)); }

 private:
  void make_parent(const std::string& relative) const {
    std::filesystem::create_directories(std::filesystem::path(path(relative)).parent_path());
  }
  std::string root_;
};

inline std::string fixture_tree(const std::string& name) {
  return std::string(HEATSTRIP_SOURCE_DIR) + "/tests/fixtures/sysfs/" + name;
}

inline std::string shared_capture(const std::string& name) {
  return std::string(HEATSTRIP_SOURCE_DIR) + "/../shared/fixtures/sysfs/" + name;
}

// Runs body in a forked child and returns its exit status, or -1 when it did not end
// within the time limit (the child is then killed): a read that blocks shows up as -1
// instead of hanging the test binary.
inline int exit_status_in_child(const std::function<int()>& body, std::chrono::milliseconds limit) {
  const pid_t pid = fork();
  if (pid == 0) _exit(body());
  const auto deadline = std::chrono::steady_clock::now() + limit;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
