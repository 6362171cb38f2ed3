#include "app/logged_values.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <functional>

namespace {

// Sysfs files are opened without blocking: a read that would block (an offline sensor,
// a FIFO in a test tree) must not hold up the worker, which reads under the log lock.
bool read_integer_file(const std::string& path, long& value) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[64];
  ssize_t size;
  do {
    size = read(fd, buffer, sizeof buffer - 1);
  } while (size < 0 && errno == EINTR);
  close(fd);
  if (size <= 0) return false;
  buffer[size] = '\0';
  char* end = nullptr;
  long parsed = std::strtol(buffer, &end, 10);
  if (end == buffer) return false;
  value = parsed;
  return true;
}

// Calls visit with every entry name of the directory, in listing order, until it returns
// false. Nothing happens when the directory cannot be opened.
void for_each_entry(const std::string& directory,
                    const std::function<bool(const std::string&)>& visit) {
  DIR* listing = opendir(directory.c_str());
  if (!listing) return;
  while (dirent* entry = readdir(listing)) {
    if (!visit(entry->d_name)) break;
  }
  closedir(listing);
}

bool starts_with(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

std::string max_thermal_reading(const std::string& sysfs_root) {
  std::string thermal = sysfs_root + "/class/thermal";
  long highest = -1;
  for_each_entry(thermal, [&](const std::string& name) {
    long reading;
    if (starts_with(name, "thermal_zone") &&
        read_integer_file(thermal + "/" + name + "/temp", reading) && reading > highest)
      highest = reading;
    return true;
  });
  return highest == -1 ? std::string() : std::to_string(highest);
}

std::string first_battery_capacity(const std::string& sysfs_root) {
  std::string supplies = sysfs_root + "/class/power_supply";
  std::string capacity;
  for_each_entry(supplies, [&](const std::string& name) {
    long percent;
    if (starts_with(name, "BAT") && read_integer_file(supplies + "/" + name + "/capacity", percent))
      capacity = std::to_string(percent);
    return capacity.empty();
  });
  return capacity;
}

}  // namespace

std::vector<std::string> read_logged_values(const std::string& sysfs_root) {
  return {max_thermal_reading(sysfs_root), first_battery_capacity(sysfs_root)};
}
