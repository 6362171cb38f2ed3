#include "app/sensors/sensor_naming.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/sensors/name_text.h"
#include "app/sensors/sensor_files.h"
#include "app/sensors/sensor_scan.h"

namespace {

// [SECTION] Telling device paths apart

bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_separator(char c) { return !is_letter(c) && !is_digit(c); }

// A place where a device name may be cut: beside a separator, or between letters and the
// digits after them ("nvme|0"). Never inside a number or a hex word ("0000:0|b:00.0").
bool is_cut_point(const std::string& text, size_t at) {
  if (at == 0 || at >= text.size()) return true;
  const char before = text[at - 1], after = text[at];
  return is_separator(before) || is_separator(after) || (is_letter(before) && is_digit(after));
}

bool cut_point_in_all(const std::vector<std::string>& texts, size_t from_start, bool from_end) {
  for (const std::string& text : texts) {
    if (!is_cut_point(text, from_end ? text.size() - from_start : from_start)) return false;
  }
  return true;
}

size_t shortest(const std::vector<std::string>& texts) {
  size_t size = texts.front().size();
  for (const std::string& text : texts) size = std::min(size, text.size());
  return size;
}

size_t common_prefix(const std::vector<std::string>& texts) {
  size_t length = 0;
  const size_t limit = shortest(texts);
  while (length < limit &&
         std::all_of(texts.begin(), texts.end(), [&](const std::string& t) { return t[length] == texts[0][length]; })) {
    ++length;
  }
  while (length > 0 && !cut_point_in_all(texts, length, false)) --length;
  return length;
}

size_t common_suffix(const std::vector<std::string>& texts, size_t prefix) {
  size_t length = 0;
  const size_t limit = shortest(texts) - prefix;
  const auto same_from_end = [&](const std::string& t) {
    return t[t.size() - 1 - length] == texts[0][texts[0].size() - 1 - length];
  };
  while (length < limit && std::all_of(texts.begin(), texts.end(), same_from_end)) ++length;
  while (length > 0 && !cut_point_in_all(texts, length, true)) --length;
  return length;
}

// The last `count` components of a path.
std::string path_tail(const std::string& path, size_t count) {
  size_t start = path.size();
  for (size_t i = 0; i < count && start != path.npos && start > 0; ++i) start = path.rfind('/', start - 1);
  return start == path.npos ? path : path.substr(start + 1);
}

bool all_different(const std::vector<std::string>& texts) {
  return std::set<std::string>(texts.begin(), texts.end()).size() == texts.size();
}

// A device's part of a chip's name, and whether it is the device's instance number
// ("coretemp.1", "hwmon1"): only that may run on from a letter-ended chip name.
struct Suffix {
  std::string text;
  bool instance_number = false;
};

// The middle of `tail` from `start`, `length` bytes, without separators at its ends.
Suffix middle_of(const std::string& tail, size_t start, size_t length) {
  size_t end = start + length;
  while (start < end && is_separator(tail[start])) ++start;
  while (end > start && is_separator(tail[end - 1])) --end;
  Suffix suffix{tail.substr(start, end - start)};
  const bool after_name = start > 0 && (is_letter(tail[start - 1]) ||
                                        (tail[start - 1] == '.' && start > 1 && is_letter(tail[start - 2])));
  suffix.instance_number =
      after_name && !suffix.text.empty() && std::all_of(suffix.text.begin(), suffix.text.end(), is_digit);
  return suffix;
}

// Distinct paths in, one suffix each out.
std::vector<Suffix> suffixes_of_distinct(const std::vector<std::string>& paths) {
  std::vector<std::string> tails;
  for (size_t components = 1;; ++components) {
    std::vector<std::string> longer;
    for (const std::string& path : paths) longer.push_back(path_tail(path, components));
    if (longer == tails) {  // no component left to add
      tails = paths;
      break;
    }
    tails = std::move(longer);
    if (all_different(tails)) break;
  }
  const size_t prefix = common_prefix(tails);
  const size_t suffix = common_suffix(tails, prefix);
  std::vector<Suffix> middles;
  std::vector<std::string> texts;
  for (const std::string& tail : tails) {
    middles.push_back(middle_of(tail, prefix, tail.size() - prefix - suffix));
    texts.push_back(middles.back().text);
  }
  const bool usable = all_different(texts) && std::none_of(texts.begin(), texts.end(), [](const std::string& t) {
                        return t.empty();
                      });
  if (usable) return middles;
  std::vector<Suffix> whole;
  for (const std::string& tail : tails) whole.push_back({tail});
  return whole;
}

// Class devices the kernel numbers in the order it probes them, which need not be the
// same on the next boot (NVMe controllers probe asynchronously): as the last two
// components of a device path, the class directory and the device.
struct ProbeNumberedClass {
  const char* directory;
  const char* device_prefix;  // followed by the number
};
constexpr ProbeNumberedClass probe_numbered_classes[] = {
    // directory  device
    {"nvme", "nvme"},
    {"drm", "card"},
    {"ieee80211", "phy"},
    {"hwmon", "hwmon"},
};

bool is_probe_numbered(std::string_view directory, std::string_view device) {
  for (const ProbeNumberedClass& c : probe_numbered_classes) {
    if (directory != c.directory || !device.starts_with(c.device_prefix)) continue;
    const std::string_view number = device.substr(std::string_view(c.device_prefix).size());
    if (!number.empty() && std::all_of(number.begin(), number.end(), is_digit)) return true;
  }
  return false;
}

// The device path without the probe-numbered class devices at its end: what is left
// (a PCI function, a platform device) is where the hardware sits, the same on every boot.
std::string stable_device_path(std::string path) {
  for (;;) {
    const size_t device_slash = path.rfind('/');
    if (device_slash == path.npos || device_slash == 0) return path;
    const size_t directory_slash = path.rfind('/', device_slash - 1);
    const size_t directory_start = directory_slash == path.npos ? 0 : directory_slash + 1;
    const std::string_view directory(path.data() + directory_start, device_slash - directory_start);
    if (!is_probe_numbered(directory, std::string_view(path).substr(device_slash + 1))) return path;
    path.resize(directory_slash == path.npos ? 0 : directory_slash);
  }
}

std::string with_suffix(const std::string& chip, const Suffix& suffix) {
  if (suffix.text.empty()) return chip;
  if (!chip.empty() && is_letter(chip.back()) && suffix.instance_number) return chip + suffix.text;
  return chip + "-" + suffix.text;
}

// [SECTION] Names

std::string zone_number(std::string_view dir_name) {
  constexpr std::string_view prefix = "thermal_zone";
  return std::string(dir_name.starts_with(prefix) ? dir_name.substr(prefix.size()) : dir_name);
}

void name_zones(std::vector<SensorRecord>& records) {
  std::map<std::string, int> uses;
  for (const SensorRecord& zone : records) {
    if (zone.source == SensorSource::thermal_zone) ++uses[zone.label];
  }
  for (SensorRecord& zone : records) {
    if (zone.source != SensorSource::thermal_zone) continue;
    if (zone.label.empty())
      zone.name = dir_name(zone);
    else if (uses[zone.label] > 1)
      zone.name = zone.label + " zone" + zone_number(dir_name(zone));
    else
      zone.name = zone.label;
  }
}

// The first input of each chip, in the records' order.
std::vector<const SensorRecord*> chips_of(const std::vector<SensorRecord>& records) {
  std::vector<const SensorRecord*> chips;
  for (const SensorRecord& record : records) {
    if (record.source == SensorSource::hwmon && (chips.empty() || chips.back()->dir != record.dir)) {
      chips.push_back(&record);
    }
  }
  return chips;
}

// chip directory -> the chip's part of its inputs' names.
std::map<std::string, std::string> titles_by_chip(const std::vector<SensorRecord>& records) {
  const std::vector<const SensorRecord*> chips = chips_of(records);
  std::map<std::string, std::vector<const SensorRecord*>> by_name;
  for (const SensorRecord* chip : chips) by_name[chip->chip_name.empty() ? "hwmon" : chip->chip_name].push_back(chip);
  std::map<std::string, std::string> titles;
  for (const auto& [name, members] : by_name) {
    std::vector<std::string> devices;
    for (const SensorRecord* chip : members) devices.push_back(chip->device);
    const std::vector<std::string> member_titles = chip_titles(name, devices);
    for (size_t k = 0; k < members.size(); ++k) titles[members[k]->dir] = member_titles[k];
  }
  return titles;
}

void name_inputs(std::vector<SensorRecord>& records) {
  const std::map<std::string, std::string> titles = titles_by_chip(records);
  std::map<std::pair<std::string, std::string>, int> label_uses;  // (chip, label)
  for (const SensorRecord& input : records) {
    if (input.source == SensorSource::hwmon) ++label_uses[{input.dir, input.label}];
  }
  for (SensorRecord& input : records) {
    if (input.source != SensorSource::hwmon) continue;
    input.name = titles.at(input.dir) + " " + (input.label.empty() ? input.stem : input.label);
    // Two inputs of one chip with the same label (seen in the wild) are told apart by number.
    if (!input.label.empty() && label_uses[{input.dir, input.label}] > 1) input.name += " " + input.stem;
  }
}

}  // namespace

std::vector<std::string> chip_titles(const std::string& chip, const std::vector<std::string>& devices) {
  std::vector<std::string> stable;
  for (const std::string& device : devices) stable.push_back(stable_device_path(device));
  std::vector<std::string> distinct;
  for (const std::string& device : stable) {
    if (std::find(distinct.begin(), distinct.end(), device) == distinct.end()) distinct.push_back(device);
  }
  if (distinct.size() < 2) return std::vector<std::string>(devices.size(), chip);
  const std::vector<Suffix> suffixes = suffixes_of_distinct(distinct);
  std::vector<std::string> titles;
  for (const std::string& device : stable) {
    const size_t k = size_t(std::find(distinct.begin(), distinct.end(), device) - distinct.begin());
    titles.push_back(with_suffix(chip, suffixes[k]));
  }
  return titles;
}

void make_names_unique(std::vector<std::string>& names) {
  std::set<std::string> taken;
  for (std::string& name : names) {
    cut_to_fit(name, longest_name);
    std::string unique = name;
    for (int repeat = 2; taken.count(unique); ++repeat) {
      const std::string tag = " (" + std::to_string(repeat) + ")";
      unique = name.substr(0, cut_length(name, longest_name - tag.size())) + tag;
    }
    taken.insert(unique);
    name = unique;
  }
}

std::string plain_name(const SensorRecord& record) {
  if (!record.label.empty()) return record.label;
  return record.source == SensorSource::thermal_zone ? "thermal_zone" : "hwmon";
}

void name_distinctly(std::vector<SensorRecord>& records) {
  name_zones(records);
  name_inputs(records);
  std::vector<std::string> names;
  for (const SensorRecord& record : records) names.push_back(record.name);
  make_names_unique(names);
  for (size_t i = 0; i < records.size(); ++i) records[i].name = std::move(names[i]);
}
