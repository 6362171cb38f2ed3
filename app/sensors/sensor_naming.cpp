#include "app/sensors/sensor_naming.h"

#include <algorithm>
#include <map>
#include <set>

#include "app/monitor/monitor_state.h"
#include "app/sensors/natural_order.h"
#include "app/sensors/sensor_files.h"

namespace {

constexpr size_t longest_name = zone_name_size - 1;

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

std::string trim_separators(std::string text) {
  while (!text.empty() && is_separator(text.back())) text.pop_back();
  size_t start = 0;
  while (start < text.size() && is_separator(text[start])) ++start;
  return text.substr(start);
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

// Distinct paths in, one suffix each out.
std::vector<std::string> suffixes_of_distinct(const std::vector<std::string>& paths) {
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
  std::vector<std::string> middles;
  for (const std::string& tail : tails) {
    middles.push_back(trim_separators(tail.substr(prefix, tail.size() - prefix - suffix)));
  }
  const bool usable = all_different(middles) &&
                      std::none_of(middles.begin(), middles.end(), [](const std::string& m) { return m.empty(); });
  return usable ? middles : tails;
}

// [SECTION] Names

std::string zone_number(const std::string& dir_name) {
  constexpr std::string_view prefix = "thermal_zone";
  return dir_name.starts_with(prefix) ? dir_name.substr(prefix.size()) : dir_name;
}

std::vector<std::string> distinct_zone_names(const std::vector<FoundZone>& zones) {
  std::map<std::string, int> uses;
  for (const FoundZone& zone : zones) ++uses[zone.type];
  std::vector<std::string> names;
  for (const FoundZone& zone : zones) {
    if (zone.type.empty())
      names.push_back(zone.dir_name);
    else if (uses[zone.type] > 1)
      names.push_back(zone.type + " zone" + zone_number(zone.dir_name));
    else
      names.push_back(zone.type);
  }
  return names;
}

// chip index -> the chip's part of its inputs' names.
std::vector<std::string> chip_titles(const std::vector<const FoundChip*>& chips) {
  std::map<std::string, std::vector<size_t>> by_name;
  for (size_t i = 0; i < chips.size(); ++i) by_name[chips[i]->name.empty() ? "hwmon" : chips[i]->name].push_back(i);
  std::vector<std::string> titles(chips.size());
  for (const auto& [name, members] : by_name) {
    std::vector<std::string> devices;
    for (size_t i : members) devices.push_back(chips[i]->device);
    const std::vector<std::string> suffixes = telling_suffixes(devices);
    for (size_t k = 0; k < members.size(); ++k) titles[members[k]] = chip_with_suffix(name, suffixes[k]);
  }
  return titles;
}

std::vector<const FoundInput*> inputs_by_number(const FoundChip& chip) {
  std::vector<const FoundInput*> inputs;
  for (const FoundInput& input : chip.inputs) inputs.push_back(&input);
  std::stable_sort(inputs.begin(), inputs.end(),
                   [](const FoundInput* a, const FoundInput* b) { return natural_less(a->stem, b->stem); });
  return inputs;
}

void add_chip_inputs(std::vector<SensorCandidate>& out, const FoundChip& chip, const std::string& title) {
  std::map<std::string, int> label_uses;
  for (const FoundInput& input : chip.inputs) ++label_uses[input.label];
  for (const FoundInput* input : inputs_by_number(chip)) {
    std::string name = title + " " + (input->label.empty() ? input->stem : input->label);
    // Two inputs of one chip with the same label (seen in the wild) are told apart by number.
    if (!input->label.empty() && label_uses[input->label] > 1) name += " " + input->stem;
    out.push_back({name, input->path});
  }
}

bool device_order(const FoundChip* a, const FoundChip* b) {
  if (a->device != b->device) return natural_less(a->device, b->device);
  if (a->name != b->name) return a->name < b->name;
  return natural_less(a->dir_name, b->dir_name);
}

}  // namespace

std::vector<std::string> telling_suffixes(const std::vector<std::string>& devices) {
  std::vector<std::string> distinct;
  for (const std::string& device : devices) {
    if (std::find(distinct.begin(), distinct.end(), device) == distinct.end()) distinct.push_back(device);
  }
  if (distinct.size() < 2) return std::vector<std::string>(devices.size());
  const std::vector<std::string> suffixes = suffixes_of_distinct(distinct);
  std::vector<std::string> result;
  for (const std::string& device : devices) {
    result.push_back(suffixes[size_t(std::find(distinct.begin(), distinct.end(), device) - distinct.begin())]);
  }
  return result;
}

std::string chip_with_suffix(const std::string& chip, const std::string& suffix) {
  if (suffix.empty()) return chip;
  const bool digits_only = std::all_of(suffix.begin(), suffix.end(), is_digit);
  if (!chip.empty() && is_letter(chip.back()) && digits_only) return chip + suffix;
  return chip + "-" + suffix;
}

void make_names_unique(std::vector<std::string>& names) {
  std::set<std::string> taken;
  for (std::string& name : names) {
    if (name.size() > longest_name) name.resize(longest_name);
    std::string unique = name;
    for (int repeat = 2; taken.count(unique); ++repeat) {
      const std::string tag = " (" + std::to_string(repeat) + ")";
      unique = name.substr(0, longest_name - tag.size()) + tag;
    }
    taken.insert(unique);
    name = unique;
  }
}

std::string shown_name(const SensorCandidate& candidate) {
  if (candidate.name_file.empty()) return candidate.name;
  std::string name = read_name_file(candidate.name_file);
  return name.empty() ? candidate.fallback_name : name;
}

std::vector<SensorCandidate> plain_candidates(const SensorInventory& inventory) {
  std::vector<SensorCandidate> candidates;
  for (const FoundZone& zone : inventory.zones) {
    candidates.push_back({"", zone.path, thermal_name_path(zone.path), "thermal_zone"});
  }
  for (const FoundChip& chip : inventory.chips) {
    for (const FoundInput& input : chip.inputs) {
      candidates.push_back({"", input.path, hwmon_label_path(input.path), "hwmon"});
    }
  }
  return candidates;
}

std::vector<SensorCandidate> distinct_candidates(const SensorInventory& inventory) {
  std::vector<const FoundZone*> zones;
  for (const FoundZone& zone : inventory.zones) zones.push_back(&zone);
  std::stable_sort(zones.begin(), zones.end(),
                   [](const FoundZone* a, const FoundZone* b) { return natural_less(a->dir_name, b->dir_name); });
  std::vector<FoundZone> ordered_zones;
  for (const FoundZone* zone : zones) ordered_zones.push_back(*zone);

  std::vector<SensorCandidate> candidates;
  const std::vector<std::string> zone_names = distinct_zone_names(ordered_zones);
  for (size_t i = 0; i < ordered_zones.size(); ++i) candidates.push_back({zone_names[i], ordered_zones[i].path});

  std::vector<const FoundChip*> chips;
  for (const FoundChip& chip : inventory.chips) {
    if (!chip.mirrors_zone) chips.push_back(&chip);
  }
  std::stable_sort(chips.begin(), chips.end(), device_order);
  const std::vector<std::string> titles = chip_titles(chips);
  for (size_t i = 0; i < chips.size(); ++i) add_chip_inputs(candidates, *chips[i], titles[i]);

  std::vector<std::string> names;
  for (const SensorCandidate& candidate : candidates) names.push_back(candidate.name);
  make_names_unique(names);
  for (size_t i = 0; i < candidates.size(); ++i) candidates[i].name = names[i];
  return candidates;
}
