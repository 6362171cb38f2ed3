/*
 * Gathers the highest thermal-zone reading and one battery's capacity as text for a log row. Both
 * helpers walk a sysfs class directory through for_each_name_in, whose callback returns false to
 * end the walk.
 */
#include "app/sensors/logged_values.h"

#include <dirent.h>

#include <functional>
#include <optional>

#include "app/sensors/sensor_files.h"

namespace {

// Calls visit with the name of everything in the directory, in listing order, until it
// returns false. Nothing happens when the directory cannot be opened.
void for_each_name_in(const std::string& directory,
                    const std::function<bool(const std::string&)>& visit) {
  DIR* listing = opendir(directory.c_str());
  if (!listing) return;
  while (dirent* found = readdir(listing)) {
    if (!visit(found->d_name)) break;
  }
  closedir(listing);
}

bool starts_with(const std::string& name, const char* prefix) { return name.rfind(prefix, 0) == 0; }

std::string max_thermal_reading(const std::string& sysfs_root) {
  std::string thermal = sysfs_root + "/class/thermal";
  // Below zero, so that a reading of 0 still counts and is logged as "0".
  long highest = -1;
  for_each_name_in(thermal, [&](const std::string& name) {
    // Returning true moves on to the next name; the maximum needs the whole listing.
    if (!starts_with(name, "thermal_zone")) return true;
    std::optional<long> reading = read_sysfs_integer(thermal + "/" + name + "/temp");
    if (reading && *reading > highest) highest = *reading;
    return true;
  });
  return highest == -1 ? std::string() : std::to_string(highest);
}

std::string first_battery_capacity(const std::string& sysfs_root) {
  std::string supplies = sysfs_root + "/class/power_supply";
  std::string capacity;
  for_each_name_in(supplies, [&](const std::string& name) {
    if (!starts_with(name, "BAT")) return true;
    if (std::optional<long> percent = read_sysfs_integer(supplies + "/" + name + "/capacity"))
      capacity = std::to_string(*percent);
    // A battery whose capacity cannot be read leaves this empty and the walk goes on. Listing
    // order is not sorted, so "BAT1" may be met before "BAT0".
    return capacity.empty();
  });
  return capacity;
}

}  // namespace

std::vector<std::string> read_logged_values(const std::string& sysfs_root) {
  // The order is the column order of the row.
  return {max_thermal_reading(sysfs_root), first_battery_capacity(sysfs_root)};
}
