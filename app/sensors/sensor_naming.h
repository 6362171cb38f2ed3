#pragma once
#include <string>
#include <vector>

#include "app/sensors/sensor_record.h"

// The names sensors are shown with: as always (plain), or each physical sensor once under
// a name that tells it apart and stays put across boots (distinct).

/* The two namings */
// A zone's type ("thermal_zone" without one), an input's label ("hwmon" without one), as
// read_naming_facts found them; several sensors may share a name.
std::string plain_name(const SensorRecord& record);
// Names every record from its naming facts, the records being in natural order without
// mirrors (a chip's suffix depends on the chips before it): zones
// by type (the zone number added when types repeat, "thermal_zoneN" without a type);
// inputs "chip label" or "chip tempN", where a chip name shared by several chips gets a
// suffix from each one's device (chip_titles). Every name is unique.
void name_distinctly(std::vector<SensorRecord>& records);

/* Pieces of the distinct naming */
// The chip's part of its inputs' names for chips that share the name `chip`, one per
// device path: the name alone while they all sit on one device; otherwise the name and
// the short part of each device's path that tells it from the others, once the class
// devices the kernel numbers as it probes (nvme/nvme1, drm/card0, ieee80211/phy0,
// hwmon/hwmon3) are taken off its end, so that the names stay put when a reboot numbers
// those the other way. A device's instance number runs on from a letter-ended name
// ("coretemp.1" gives "coretemp1"); any other suffix is set off with "-" (nct6775.656
// gives "nct6798-656", the PCI functions 0000:02:00.0 and 0000:03:00.0 "nvme-02" and
// "nvme-03"). Equal device paths get equal titles.
std::vector<std::string> chip_titles(const std::string& chip, const std::vector<std::string>& devices);
// Cuts every name to longest_name bytes (never inside a character), then numbers repeats
// in order: "x", "x (2)", "x (3)".
void make_names_unique(std::vector<std::string>& names);
