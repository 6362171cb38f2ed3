/*
 * Gives tests a temporary directory and plain helpers to read, write and list files. An empty
 * path_ records that creation failed, which turns the destructor into a no-op.
 */
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

ScratchDir::ScratchDir() {
  // mkdtemp overwrites the XXXXXX in place, so the pattern has to be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "heatstrip-XXXXXX").string();
  if (!mkdtemp(pattern.data())) {
    ADD_FAILURE() << "cannot make a scratch directory like " << pattern;
    return;
  }
  path_ = pattern;
  // mkdtemp creates the directory with mode 0700, which would keep other users out.
  chmod(path_.c_str(), 0755);
}

ScratchDir::~ScratchDir() {
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string read_whole_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_whole_file(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

std::vector<std::string> names_in(const std::string& directory) {
  std::vector<std::string> names;
  if (DIR* listing = opendir(directory.c_str())) {
    while (dirent* entry = readdir(listing)) {
      std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    closedir(listing);
  }
  // readdir promises no order, so sorting makes the result comparable.
  std::sort(names.begin(), names.end());
  return names;
}
