/*
 * Builds a temporary directory tree shaped like the thermal and hwmon parts of /sys/class, deletes
 * it again, and can mount it over /sys/class for the calling process. The root returned by the
 * first step is what the other two take, and it is empty if no directory could be made.
 */
#include "bench/sysfs_tree.h"

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Replaces any earlier content. A file that can't be opened is silently left out.
void write_file(const fs::path& path, const std::string& text) {
  if (FILE* file = std::fopen(path.c_str(), "w")) {
    std::fputs(text.c_str(), file);
    std::fclose(file);
  }
}

}  // namespace

std::string make_sysfs_tree(const SysfsTreeShape& shape) {
  const char* tmp = std::getenv("TMPDIR");
  std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/heatstrip-sysfs-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so pattern holds the real path afterwards.
  if (!mkdtemp(pattern.data())) return {};
  const fs::path root = pattern;
  std::error_code error;
  fs::create_directories(root / "class/thermal", error);
  fs::create_directories(root / "class/hwmon", error);
  for (int i = 0; i < shape.thermal_zones; ++i) {
    const fs::path zone = root / "class/thermal" / ("thermal_zone" + std::to_string(i));
    fs::create_directories(zone, error);
    // The first zones are the unreadable ones: their file opens but holds no number.
    const bool unreadable = i < shape.unreadable_zones;
    write_file(zone / "temp", unreadable ? "n/a\n" : std::to_string(40000 + 250 * i) + "\n");
    write_file(zone / "type", "zone_" + std::to_string(i) + "\n");
  }
  // Eight inputs per hardware monitor, as a many-core package shows them.
  for (int i = 0; i < shape.hwmon_inputs; ++i) {
    // Input 9 becomes temp2_input in hwmon1 and holds 39500, which is 39.5 C in sysfs
    // millidegrees.
    const fs::path monitor = root / "class/hwmon" / ("hwmon" + std::to_string(i / 8));
    fs::create_directories(monitor, error);
    const std::string stem = "temp" + std::to_string(i % 8 + 1);
    write_file(monitor / (stem + "_input"), std::to_string(35000 + 500 * i) + "\n");
    write_file(monitor / (stem + "_label"), "Core " + std::to_string(i) + "\n");
    write_file(monitor / "name", "coretemp\n");
  }
  return root.string();
}

void remove_sysfs_tree(const std::string& root) {
  if (root.empty()) return;
  std::error_code error;
  fs::remove_all(root, error);
}

bool mount_fixture(const std::string& root) {
  // Read before unshare, since a new user namespace shows unmapped ids until the maps are written.
  const uid_t uid = getuid();
  const gid_t gid = getgid();
  if (unshare(uid == 0 ? CLONE_NEWNS : CLONE_NEWNS | CLONE_NEWUSER) != 0) return false;
  if (uid != 0) {
    // The kernel refuses an unprivileged gid_map until setgroups is denied.
    std::ofstream("/proc/self/setgroups") << "deny";
    std::ofstream("/proc/self/uid_map") << "0 " << uid << " 1";
    std::ofstream("/proc/self/gid_map") << "0 " << gid << " 1";
  }
  // Made private first, so that the bind mount doesn't spread to the namespace the process came
  // from.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return false;
  const std::string source = root + "/class";
  return mount(source.c_str(), "/sys/class", nullptr, MS_BIND | MS_REC, nullptr) == 0;
}
