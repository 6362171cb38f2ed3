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

#include "tests/support/scratch_dir.h"

// A sysfs-like tree in a scratch directory, removed again by the destructor.
class SysfsTree {
 public:
  const std::string& root() const { return scratch_.path(); }
  std::string path(const std::string& relative) const { return scratch_.file(relative); }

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
  ScratchDir scratch_;
};

inline std::string fixture_tree(const std::string& name) {
  return std::string(HEATSTRIP_SOURCE_DIR) + "/tests/fixtures/sysfs/" + name;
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
