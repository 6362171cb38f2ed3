#pragma once
#include <string>
#include <vector>

#include "app/sensors/sensor_inventory.h"

// The sensors of an inventory in the order they are shown, with the names they are shown
// with: as always (plain), or each physical sensor once under a name that tells it apart
// and stays put across boots (distinct).

struct SensorCandidate {
  std::string name;  // at most 95 characters; empty: read from name_file when needed
  std::string path;
  std::string name_file = {};
  const char* fallback_name = "";  // when name_file is missing or empty
};

// The name a candidate is shown with (reads its name file when it has one).
std::string shown_name(const SensorCandidate& candidate);

/* The two orders and namings */
// Thermal zones in glob order named by type ("thermal_zone" without one), then the hwmon
// inputs in glob order named by label ("hwmon" without one); duplicates stay. Takes an
// inventory of paths only: each name is read when it is needed.
std::vector<SensorCandidate> plain_candidates(const SensorInventory& inventory);
// Thermal zones by number named by type (the zone number added when types repeat,
// "thermal_zoneN" without a type); then the chips that do not mirror a zone, in the order
// of their devices, each chip's inputs by number, named "chip label" or "chip tempN". A
// chip name shared by several chips gets a suffix from each one's device. Every name is
// unique.
std::vector<SensorCandidate> distinct_candidates(const SensorInventory& inventory);

/* Pieces of the distinct naming */
// For devices that share a chip name: the short part of each device path that tells it
// from the others ("nvme0" and "nvme1" give "0" and "1"); equal paths get equal suffixes,
// a single distinct path gets "".
std::vector<std::string> telling_suffixes(const std::vector<std::string>& devices);
// "nvme" + "0" gives "nvme0"; a suffix that could run into the name is set off with "-"
// ("nct6798-656", "amdgpu-0b").
std::string chip_with_suffix(const std::string& chip, const std::string& suffix);
// Cuts every name to 95 characters, then numbers repeats in order: "x", "x (2)", "x (3)".
void make_names_unique(std::vector<std::string>& names);
