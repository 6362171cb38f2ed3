/*
 * Makes a uniquely named directory with mkdtemp, deletes it with its contents on destruction, and
 * reads whole files back as bytes.
 */
#include "tests/e2e/harness/scratch_dir.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace e2e {

ScratchDir::ScratchDir() {
  char path_template[] = "/tmp/heatstrip-e2e-XXXXXX";
  if (mkdtemp(path_template)) {
    path_ = path_template;
  } else {
    ADD_FAILURE() << "cannot make a scratch directory under /tmp";
  }
}

ScratchDir::~ScratchDir() {
  // An empty path means mkdtemp failed, so nothing of ours exists to delete.
  if (path_.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace e2e
