/*
 * Finds temperature files by globbing under a sysfs root and turns each into a SensorRecord, whose
 * names are then read from text files near it. scan_sensor_tree sets just the source and the path
 * parts; read_naming_facts runs on its result and gains from its order, in which the inputs of a
 * chip are adjacent. The path functions at the end work on text alone and open nothing.
 */
#include "app/sensors/sensor_scan.h"

#include <glob.h>

#include "app/sensors/mirror_rule.h"
#include "app/sensors/sensor_files.h"

namespace {

// 0 for a path without a slash, so "temp" becomes plain "type" in thermal_name_path.
size_t last_component_start(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == path.npos ? 0 : slash + 1;
}

std::string parent_of(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == path.npos ? std::string() : path.substr(0, slash);
}

// Directories go into glob patterns as literal text: unescaped, a root "/tmp/a[1]" would match
// "/tmp/a1" instead of itself.
std::string escape_glob(const std::string& text) {
  std::string escaped;
  for (char c : text) {
    if (c == '*' || c == '?' || c == '[' || c == ']' || c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// glob without flags sorts its matches: thermal_zone10 comes before thermal_zone2.
std::vector<std::string> sorted_matches(const std::string& pattern) {
  std::vector<std::string> matches;
  glob_t found{};
  // No match gives a non-zero result just as an error does, so both end as an empty list.
  if (glob(pattern.c_str(), 0, nullptr, &found) == 0) {
    for (size_t i = 0; i < found.gl_pathc; ++i) matches.emplace_back(found.gl_pathv[i]);
  }
  globfree(&found);
  return matches;
}

void add_zones(std::vector<SensorRecord>& records, const std::string& sysfs_root) {
  for (std::string& path : sorted_matches(escape_glob(sysfs_root) + "/class/thermal/thermal_zone*/temp")) {
    SensorRecord zone;
    // Must come before the next line, which moves path away.
    zone.dir = parent_of(path);
    zone.path = std::move(path);
    records.push_back(std::move(zone));
  }
}

// The chip's inputs found in `dir`; false when it has none.
bool add_inputs(std::vector<SensorRecord>& records, const std::string& chip_dir, const std::string& dir) {
  const std::vector<std::string> paths = sorted_matches(escape_glob(dir) + "/temp*_input");
  for (const std::string& path : paths) {
    SensorRecord input;
    input.source = SensorSource::hwmon;
    input.path = path;
    // Stays hwmonN even when the file lies in hwmonN/device, since chip_name and chip_device_path
    // start from there.
    input.dir = chip_dir;
    input.stem = last_component(path);
    // "temp3_input" is cut at 5 to "temp3"; the glob pattern ensures that find succeeds.
    input.stem.resize(input.stem.find("_input"));
    records.push_back(std::move(input));
  }
  return !paths.empty();
}

std::string chip_name(const std::string& hwmon_dir) {
  const std::string own = read_name_file(hwmon_dir + "/name");
  return own.empty() ? read_name_file(hwmon_dir + "/device/name") : own;
}

}  // namespace

std::vector<SensorRecord> scan_sensor_tree(const std::string& sysfs_root) {
  std::vector<SensorRecord> records;
  add_zones(records, sysfs_root);
  for (const std::string& dir : sorted_matches(escape_glob(sysfs_root) + "/class/hwmon/hwmon*")) {
    if (!add_inputs(records, dir, dir)) add_inputs(records, dir, dir + "/device");
  }
  return records;
}

void read_naming_facts(std::vector<SensorRecord>& records) {
  // Points into records, so the loop must not add or remove elements.
  const SensorRecord* last_input = nullptr;
  for (SensorRecord& record : records) {
    record.label = read_name_file(name_file_path(record));
    if (record.source != SensorSource::hwmon) continue;
    // A chip's inputs lie next to each other in a scan.
    if (last_input && last_input->dir == record.dir) {
      record.chip_name = last_input->chip_name;
      record.device = last_input->device;
    } else {
      record.chip_name = chip_name(record.dir);
      record.device = chip_device_path(record.dir);
    }
    last_input = &record;
  }
}

std::string sensor_chip(const SensorRecord& record) {
  // An empty chip_name may mean "not read yet" or "has none"; either way the files are tried
  // again.
  if (record.source == SensorSource::hwmon) return record.chip_name.empty() ? chip_name(record.dir) : record.chip_name;
  return record.label.empty() ? read_name_file(thermal_name_path(record.path)) : record.label;
}

std::string thermal_name_path(const std::string& sensor_path) {
  return sensor_path.substr(0, last_component_start(sensor_path)) + "type";
}

std::string hwmon_label_path(const std::string& sensor_path) {
  std::string label = sensor_path;
  // Searching from the last component leaves a directory with "_input" in its name untouched.
  const size_t input = label.find("_input", last_component_start(label));
  // A path without "_input" is returned unchanged.
  if (input != label.npos) label.replace(input, 6, "_label");
  return label;
}

std::string name_file_path(const SensorRecord& record) {
  return record.source == SensorSource::thermal_zone ? thermal_name_path(record.path) : hwmon_label_path(record.path);
}
