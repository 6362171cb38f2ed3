#pragma once
#include <string>

namespace e2e {

// A fresh directory under /tmp for one test's files (logs, screenshots), removed with
// everything in it when this goes away. Unique per test process, so parallel runs never meet.
class ScratchDir {
 public:
  ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  ~ScratchDir();

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// The whole file as bytes; empty when it cannot be read.
std::string read_file(const std::string& path);

}  // namespace e2e
