#pragma once
#include <string>
#include <vector>

// A fresh directory under the system's temporary directory ($TMPDIR, else /tmp) for one
// test's files, removed with everything in it when this goes away. Unique per call, so tests
// running side by side never meet. Readable by every user, so that a child that dropped
// root privileges can still walk a tree built in it.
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
std::string read_whole_file(const std::string& path);
// Creates or replaces the file with exactly these bytes.
void write_whole_file(const std::string& path, const std::string& content);

// The names in a directory, sorted, without "." and ".."; none when it cannot be read.
std::vector<std::string> names_in(const std::string& directory);
