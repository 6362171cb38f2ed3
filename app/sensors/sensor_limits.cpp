/*
 * Gathers the limits the kernel reports for a sensor and keeps those that can be true.
 * read_hwmon_limits or read_zone_limits copies the files into a RawLimits without judging them;
 * check_limits then makes candidates of them, drops impossible values, chooses one per kind,
 * enforces the order between the kinds and converts to degrees. Until that last step values are
 * whole millidegrees, so comparisons are exact. A value found impossible or out of order is listed
 * as rejected with its file, raw value and reason.
 */
#include "app/sensors/sensor_limits.h"

#include <algorithm>

#include "app/sensors/sensor_files.h"
#include "app/sensors/sensor_record.h"

namespace {

/* Reading */

std::string parent_dir(const std::string& path) {
  const size_t slash = path.rfind('/');
  // "." keeps a bare file name relative; an empty string would turn the paths built from it into
  // ones at the root.
  return slash == path.npos ? std::string(".") : path.substr(0, slash);
}

// hwmonN/name, else hwmonN/device/name; for an input kept in hwmonN/device/, that
// directory's name, else hwmonN's.
std::string hwmon_chip_name(const std::string& input_dir) {
  const std::string own = read_name_file(input_dir + "/name");
  if (!own.empty()) return own;
  constexpr std::string_view device_dir = "/device";
  if (input_dir.ends_with(device_dir)) {
    return read_name_file(input_dir.substr(0, input_dir.size() - device_dir.size()) + "/name");
  }
  return read_name_file(input_dir + "/device/name");
}

// The flags a sensor may set, as the suffixes of tempN_<flag>.
constexpr std::string_view hwmon_flags[] = {"alarm",       "max_alarm",       "min_alarm", "crit_alarm",
                                            "lcrit_alarm", "emergency_alarm", "fault"};

// The kernel numbers a zone's trip points from 0 without gaps; this bounds a broken tree.
constexpr int most_trip_points = 64;

/* Checking */

constexpr long absolute_zero_millidegrees = -273150;
// Itself refused: 149999 is the highest value that passes.
constexpr long highest_limit_millidegrees = 150000;
// Itself accepted: only values below it are refused.
constexpr long lowest_critical_millidegrees = 40000;
constexpr long eight_bit_ceiling_millidegrees = 127000;

bool is_upper(LimitKind kind) { return kind != LimitKind::low; }

// A candidate for one kind of limit, with the hysteresis the kernel gave it.
struct Candidate {
  LimitKind kind;
  std::string file;
  long raw;
  std::string hyst_file;
  std::optional<long> hyst_raw;       // as the file held it
  // For hwmon this is the file's value itself, for a zone the trip minus the file's value.
  std::optional<long> hyst_absolute;  // the temperature the level falls back below
};

// Why a value cannot be a true limit of its kind, or nothing when it can.
std::optional<std::string> bogus_value(LimitKind kind, long raw, std::optional<double> reading) {
  if (raw <= absolute_zero_millidegrees) return "at or below absolute zero";
  if (raw >= highest_limit_millidegrees) return "at or above 150 C";
  if (is_upper(kind) && raw <= 0) return "an upper limit at or below 0 C";
  if ((kind == LimitKind::crit || kind == LimitKind::emergency) && raw < lowest_critical_millidegrees) {
    return "a critical limit below 40 C";
  }
  // Without a reading this never holds, and a sensor reading 126 C keeps its 127 C limit. The
  // division is exact, so comparing doubles for equality works.
  if (raw == eight_bit_ceiling_millidegrees && reading == eight_bit_ceiling_millidegrees / 1000.0) {
    return "127 C on a sensor reading 127 C: an unset 8-bit register";
  }
  return std::nullopt;
}

std::vector<Candidate> hwmon_candidates(const RawLimits& raw) {
  struct Source {
    LimitKind kind;
    const std::optional<long>& value;
    const char* suffix;
    // Null when the kind has no hysteresis file at all; an empty optional means the file gave no
    // value.
    const std::optional<long>* hyst;
    const char* hyst_suffix;
  };
  const Source sources[] = {
      // kind, value, its file, its hysteresis, that file
      {LimitKind::low, raw.min, "_min", nullptr, ""},
      {LimitKind::high, raw.max, "_max", &raw.max_hyst, "_max_hyst"},
      {LimitKind::crit, raw.crit, "_crit", &raw.crit_hyst, "_crit_hyst"},
      {LimitKind::emergency, raw.emergency, "_emergency", &raw.emergency_hyst, "_emergency_hyst"},
  };
  std::vector<Candidate> candidates;
  for (const Source& source : sources) {
    if (!source.value) continue;
    Candidate candidate{source.kind, raw.stem + source.suffix, *source.value, {}, {}, {}};
    if (source.hyst && *source.hyst) {
      candidate.hyst_file = raw.stem + source.hyst_suffix;
      // Already a temperature: a max of 80000 with a max_hyst of 75000 ends up as a hysteresis of
      // 5 degrees.
      candidate.hyst_raw = candidate.hyst_absolute = **source.hyst;
    }
    candidates.push_back(std::move(candidate));
  }
  return candidates;
}

std::optional<LimitKind> trip_kind(const std::string& type) {
  // Both become a high limit, so a zone may offer several; check_limits settles on the lowest.
  // Trips of types not named here give no limit.
  if (type == "passive" || type == "hot") return LimitKind::high;
  if (type == "critical") return LimitKind::crit;
  return std::nullopt;
}

std::vector<Candidate> zone_candidates(const RawLimits& raw) {
  std::vector<Candidate> candidates;
  for (const RawTrip& trip : raw.trips) {
    const std::optional<LimitKind> kind = trip_kind(trip.type);
    if (!kind || !trip.temp) continue;
    const std::string prefix = "trip_point_" + std::to_string(trip.index);
    Candidate candidate{*kind, prefix + "_temp", *trip.temp, {}, {}, {}};
    // A zone's hysteresis counts down from its trip, and 0 means it has none.
    if (trip.hyst && *trip.hyst != 0) {
      candidate.hyst_file = prefix + "_hyst";
      candidate.hyst_raw = trip.hyst;
      // A trip at 95000 with a hysteresis of 5000 falls back below 90000.
      candidate.hyst_absolute = *trip.temp - *trip.hyst;
    }
    candidates.push_back(std::move(candidate));
  }
  return candidates;
}

void reject(SensorLimits& limits, const std::string& file, long raw, std::string reason) {
  limits.rejected.push_back({file, raw, std::move(reason)});
}

void reject_hysteresis(SensorLimits& limits, const Candidate& candidate, const std::string& reason) {
  // Reports the number as the file held it, so for a zone the difference and not the computed
  // temperature.
  if (candidate.hyst_raw) reject(limits, candidate.hyst_file, *candidate.hyst_raw, reason);
}

// The checked hysteresis of a kept limit, in degrees below it.
std::optional<double> checked_hysteresis(SensorLimits& limits, const Candidate& candidate) {
  // A hysteresis refused below costs only itself: the limit stays, without one.
  if (!candidate.hyst_absolute) return std::nullopt;
  if (*candidate.hyst_absolute <= absolute_zero_millidegrees) {
    reject_hysteresis(limits, candidate, "at or below absolute zero");
    return std::nullopt;
  }
  // Equal is refused too, so a returned hysteresis is greater than 0.
  if (*candidate.hyst_absolute >= candidate.raw) {
    reject_hysteresis(limits, candidate, "a hysteresis at or above its own limit");
    return std::nullopt;
  }
  return double(candidate.raw - *candidate.hyst_absolute) / 1000.0;
}

// Super I/O board monitors compare against limits that boards leave unset, so their alarm
// flags are set or not by chance.
bool alarm_flags_are_random(const std::string& chip) {
  return chip.starts_with("nct6") || chip.starts_with("nct7") || chip.starts_with("it8");
}

std::vector<KernelAlarm> trusted_alarms(const RawLimits& raw) {
  std::vector<KernelAlarm> alarms;
  for (const std::string& flag : raw.flags_set) {
    // "fault" does not end in "alarm", so it is kept even for these chips.
    if (flag.ends_with("alarm") && alarm_flags_are_random(raw.chip)) continue;
    alarms.push_back({flag, raw.chip == "coretemp" && flag == "crit_alarm"});
  }
  return alarms;
}

}  // namespace

std::string_view limit_kind_name(LimitKind kind) {
  switch (kind) {
    case LimitKind::low: return "low";
    case LimitKind::high: return "high";
    case LimitKind::crit: return "crit";
    case LimitKind::emergency: return "emergency";
  }
  return "";
}

RawLimits read_hwmon_limits(const std::string& input_path) {
  const std::string dir = parent_dir(input_path);
  std::string_view file = last_component(input_path);
  constexpr std::string_view input_suffix = "_input";
  // temp2_input gives the stem temp2, from which temp2_max, temp2_crit and the others are built.
  if (file.ends_with(input_suffix)) file.remove_suffix(input_suffix.size());
  RawLimits raw;
  raw.stem = std::string(file);
  raw.chip = hwmon_chip_name(dir);
  const std::string base = dir + "/" + raw.stem;
  raw.max = read_sysfs_integer(base + "_max");
  raw.crit = read_sysfs_integer(base + "_crit");
  raw.emergency = read_sysfs_integer(base + "_emergency");
  raw.min = read_sysfs_integer(base + "_min");
  raw.lcrit = read_sysfs_integer(base + "_lcrit");
  raw.max_hyst = read_sysfs_integer(base + "_max_hyst");
  raw.crit_hyst = read_sysfs_integer(base + "_crit_hyst");
  raw.emergency_hyst = read_sysfs_integer(base + "_emergency_hyst");
  for (std::string_view flag : hwmon_flags) {
    const std::optional<long> value = read_sysfs_integer(base + "_" + std::string(flag));
    // A flag file that is missing or unreadable counts as not set, like one holding 0.
    if (value && *value != 0) raw.flags_set.emplace_back(flag);
  }
  return raw;
}

RawLimits read_zone_limits(const std::string& zone_dir) {
  RawLimits raw;
  for (int index = 0; index < most_trip_points; ++index) {
    const std::string prefix = zone_dir + "/trip_point_" + std::to_string(index);
    std::string type = read_name_file(prefix + "_type");
    // The first index without a type ends the list. A trip whose temperature cannot be read does
    // not: it is stored without one and passed over in zone_candidates.
    if (type.empty()) break;
    raw.trips.push_back(
        {index, std::move(type), read_sysfs_integer(prefix + "_temp"), read_sysfs_integer(prefix + "_hyst")});
  }
  return raw;
}

SensorLimits check_limits(const RawLimits& raw, std::optional<double> reading) {
  SensorLimits limits;
  // A zone without trips takes the hwmon branch too; none of its hwmon values were read, so no
  // candidates come of it.
  std::vector<Candidate> candidates = raw.trips.empty() ? hwmon_candidates(raw) : zone_candidates(raw);

  // The values that can be true of their kind; of several of one kind, the lowest.
  std::array<const Candidate*, limit_kinds.size()> chosen = {};
  // chosen points into candidates, so the vector must not grow or move from here on.
  for (const Candidate& candidate : candidates) {
    if (const std::optional<std::string> reason = bogus_value(candidate.kind, candidate.raw, reading)) {
      reject(limits, candidate.file, candidate.raw, *reason);
      // A hysteresis means nothing without its limit, so it is listed as rejected along with it.
      reject_hysteresis(limits, candidate, "its limit is rejected");
      continue;
    }
    const Candidate*& slot = chosen[size_t(candidate.kind)];
    // Trips at 85000 and 95000 that are both high leave 85000; the other is passed over without a
    // rejected entry. Of equal values the first stays.
    if (!slot || candidate.raw < slot->raw) slot = &candidate;
  }

  // low < high <= crit <= emergency: going down from the most severe, a limit above the
  // next more severe one is the one out of order.
  const Candidate* above = nullptr;
  for (auto kind = limit_kinds.rbegin(); kind != limit_kinds.rend(); ++kind) {
    const Candidate*& candidate = chosen[size_t(*kind)];
    if (!candidate) continue;
    // With high at 100000 and crit at 90000, crit stays and high is rejected. High and crit may be
    // equal, but low must be strictly below the limit it is compared with.
    const bool out_of_order = above && (*kind == LimitKind::low ? candidate->raw >= above->raw
                                                                 : candidate->raw > above->raw);
    if (out_of_order) {
      const std::string what = *kind == LimitKind::low ? "not below the " : "above the ";
      reject(limits, candidate->file, candidate->raw,
             "out of order: " + what + std::string(limit_kind_name(above->kind)) + " limit");
      reject_hysteresis(limits, *candidate, "its limit is rejected");
      // candidate is a reference to the slot, so this clears the choice itself. above is left as
      // it was, and the next milder kind is compared with the last limit that was kept.
      candidate = nullptr;
      continue;
    }
    above = candidate;
  }

  for (LimitKind kind : limit_kinds) {
    const Candidate* candidate = chosen[size_t(kind)];
    if (!candidate) continue;
    // A raw 95000 that falls back below 90000 becomes 95.0 with a hysteresis of 5.0. Checking the
    // hysteresis only now means that limits already dropped are not reported twice.
    limits[kind] = Limit{double(candidate->raw) / 1000.0, checked_hysteresis(limits, *candidate)};
  }
  limits.kernel_alarms = trusted_alarms(raw);
  return limits;
}

std::optional<long> highest_limit_millic(const SensorLimits& limits) {
  std::optional<long> highest;
  for (LimitKind kind : {LimitKind::high, LimitKind::crit, LimitKind::emergency}) {
    if (!limits[kind]) continue;
    // Rounded by hand: the program links no maths library.
    const double scaled = limits[kind]->celsius * 1000;
    // The conversion to long cuts towards zero, so a product just under a whole number would lose
    // one; adding half away from zero first prevents that for negative values too.
    const long millic = long(scaled + (scaled < 0 ? -0.5 : 0.5));
    // The first limit is compared with itself, so a highest limit below zero is not replaced by a
    // made-up 0.
    highest = std::max(highest.value_or(millic), millic);
  }
  return highest;
}

bool has_limit_above(const SensorLimits& limits, double reading) {
  // Strictly above: a limit equal to the reading does not count, and a NaN reading gives false.
  return std::any_of(limits.kept.begin(), limits.kept.end(),
                     [reading](const std::optional<Limit>& limit) { return limit && limit->celsius > reading; });
}
