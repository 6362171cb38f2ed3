#pragma once
#include <string>
#include <vector>

// Every temperature file under a sysfs root with what names it, before anything is read
// as a temperature: the input of discovery in either naming mode.

// How much a scan reads besides the paths: the distinct names need every type, label,
// chip name and device; the plain names are read one by one, only for sensors shown.
enum class SensorDetail { paths, names };

struct FoundZone {
  std::string dir_name;  // "thermal_zone3"
  std::string path;      // …/thermal_zone3/temp
  std::string type;      // the type file's line; empty when missing or empty, or not read
};

struct FoundInput {
  std::string stem;   // "temp3" of temp3_input
  std::string path;   // …/hwmon1/temp3_input, or …/hwmon1/device/temp3_input
  std::string label;  // the label file beside it; empty when missing or empty, or not read
};

struct FoundChip {
  std::string dir_name;  // "hwmon1"
  // The rest is read with SensorDetail::names only.
  std::string name;      // the name file (hwmonN/, else hwmonN/device/); may be empty
  // Where the chip's device really is (hwmonN/device, else hwmonN itself, symlinks
  // resolved): the same on every boot, unlike the hwmon number.
  std::string device;
  bool mirrors_zone = false;  // see mirror_rule.h
  std::vector<FoundInput> inputs;
};

struct SensorInventory {
  std::vector<FoundZone> zones;  // in glob order
  std::vector<FoundChip> chips;  // in glob order, each chip's inputs too; only chips with inputs
};

/* Name files */
// …/thermal_zone0/temp -> …/thermal_zone0/type
std::string thermal_name_path(const std::string& sensor_path);
// …/hwmon1/temp2_input -> …/hwmon1/temp2_label (the first "_input" of the last component)
std::string hwmon_label_path(const std::string& sensor_path);

/* Scanning */
// The hwmon inputs of a chip are its own temp*_input files; a chip with none of its own
// is read from hwmonN/device/, where older drivers keep them.
SensorInventory scan_sensor_tree(const std::string& sysfs_root, SensorDetail detail = SensorDetail::names);

/* Helpers shared with the discovery */
std::string escape_glob(const std::string& text);
std::vector<std::string> sorted_matches(const std::string& pattern);
