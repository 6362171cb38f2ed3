/*
 * Gives a test its own directory for as long as a ScratchDir lives, and reads or writes whole
 * files in one call.
 */
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

// A fresh directory under the system's temporary directory, removed with its contents.
struct ScratchDir {
  std::string path;

  ScratchDir() {
    // mkdtemp replaces the X's in this buffer; on failure path stays empty and the destructor
    // removes nothing.
    std::string pattern = (std::filesystem::temp_directory_path() / "heatstrip-XXXXXX").string();
    char* made = mkdtemp(pattern.data());
    if (made) path = made;
  }
  ~ScratchDir() {
    // Taking the error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    if (!path.empty()) std::filesystem::remove_all(path, ignored);
  }
  // A copy would remove the directory while the other object still used it.
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  std::string file(const std::string& name) const { return path + "/" + name; }
};

inline std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

inline void write_whole_file(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}
