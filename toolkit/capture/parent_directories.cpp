#include "toolkit/capture/parent_directories.h"

#include <sys/stat.h>

namespace {

void make_directory(const std::string& prefix) {
  if (prefix.empty() || prefix == ".") return;
  mkdir(prefix.c_str(), 0777);
}

}  // namespace

void make_parent_directories(const std::string& path) {
  std::string::size_type last_slash = path.rfind('/');
  if (last_slash == std::string::npos || last_slash == 0) return;
  std::string parent = path.substr(0, last_slash);
  std::string prefix;
  for (char c : parent) {
    if (c == '/') {
      make_directory(prefix);
      prefix += '/';
    } else {
      prefix += c;
    }
  }
  make_directory(prefix);
}
