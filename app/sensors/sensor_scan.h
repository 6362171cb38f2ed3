#pragma once
#include <string>
#include <vector>

#include "app/sensors/sensor_record.h"

// Every temperature file under a sysfs root, before anything is read as a temperature:
// the input of discovery in either naming mode.

/* Scanning */
// A record per file with its path and directory, nothing read: the thermal zones in glob
// order, then each hwmon chip's inputs, chips and inputs in glob order. The inputs of a
// chip are its own temp*_input files; a chip with none of its own is read from
// hwmonN/device/, where older drivers keep them.
std::vector<SensorRecord> scan_sensor_tree(const std::string& sysfs_root);
// Fills in what the distinct names and the mirror rule go by: every zone's type, every
// input's label, and each chip's name and device (read once per chip).
void read_naming_facts(std::vector<SensorRecord>& records);
// What a sensor's chip is called: an input's hwmon chip name (hwmonN/name, else
// hwmonN/device/name), a zone's type; read from the tree when the naming facts were not.
// Empty when the tree names none.
std::string sensor_chip(const SensorRecord& record);

/* Name files */
// …/thermal_zone0/temp -> …/thermal_zone0/type
std::string thermal_name_path(const std::string& sensor_path);
// …/hwmon1/temp2_input -> …/hwmon1/temp2_label (the first "_input" of the last component)
std::string hwmon_label_path(const std::string& sensor_path);
// The one that names the record: a zone's type file, an input's label file.
std::string name_file_path(const SensorRecord& record);
