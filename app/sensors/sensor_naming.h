#pragma once
#include <string>
#include <vector>

#include "app/sensors/sensor_record.h"

// The names sensors are shown with: as always (plain), or each physical sensor once under
// a name that tells it apart and stays put across boots (distinct).

/* The two namings */
// A zone's type ("thermal_zone" without one), an input's label ("hwmon" without one),
// read from its name file; several sensors may share a name.
std::string plain_name(const SensorRecord& record);
// Names every record from its naming facts, the records being in natural order without
// mirrors (a chip's suffix depends on the chips before it): zones
// by type (the zone number added when types repeat, "thermal_zoneN" without a type);
// inputs "chip label" or "chip tempN", where a chip name shared by several chips gets a
// suffix from each one's device. Every name is unique.
void name_distinctly(std::vector<SensorRecord>& records);

/* Pieces of the distinct naming */
// For devices that share a chip name: the short part of each device path that tells it
// from the others ("nvme0" and "nvme1" give "0" and "1"); equal paths get equal suffixes,
// a single distinct path gets "".
std::vector<std::string> telling_suffixes(const std::vector<std::string>& devices);
// "nvme" + "0" gives "nvme0"; a suffix that could run into the name is set off with "-"
// ("nct6798-656", "amdgpu-0b").
std::string chip_with_suffix(const std::string& chip, const std::string& suffix);
// Cuts every name to longest_name characters, then numbers repeats in order: "x", "x (2)",
// "x (3)".
void make_names_unique(std::vector<std::string>& names);
