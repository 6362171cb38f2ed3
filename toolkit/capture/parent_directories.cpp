/*
 * Creates a file's missing parent directories from the outermost inwards, stopping at the first
 * failure.
 */
#include "toolkit/capture/parent_directories.h"

#include <sys/stat.h>

#include <cerrno>

namespace {

int make_directory(const std::string& prefix) {
  // For '/a/b.png' the first slash comes with an empty prefix, on which mkdir would fail with
  // ENOENT.
  if (prefix.empty() || prefix == ".") return 0;
  return mkdir(prefix.c_str(), 0777) == 0 || errno == EEXIST ? 0 : errno;
}

}  // namespace

int make_parent_directories(const std::string& path) {
  std::string::size_type last_slash = path.rfind('/');
  if (last_slash == std::string::npos || last_slash == 0) return 0;
  std::string parent = path.substr(0, last_slash);
  std::string prefix;
  for (char c : parent) {
    if (c == '/') {
      if (int failure = make_directory(prefix)) return failure;
      prefix += '/';
    } else {
      prefix += c;
    }
  }
  return make_directory(prefix);
}
