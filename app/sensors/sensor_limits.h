#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The machine's own temperature limits of a sensor: read raw from its limit files, then
// checked, because many chips and firmwares leave sentinels, zeros or garbage there
// (an NVMe "max" of 65261.85 C, an amdgpu hysteresis of -273.15 C, board monitors whose
// limits are all 0).

/* Raw limits, as the files hold them (millidegrees C) */
// A thermal zone's trip point; an unreadable temperature or hysteresis stays empty.
struct RawTrip {
  int index = 0;
  std::string type;  // "critical", "hot", "passive", "active0" …
  std::optional<long> temp;
  std::optional<long> hyst;  // relative: millidegrees below temp
};

// What one read of a sensor's limit files found. An hwmon input's siblings (tempN_max …)
// or a zone's trip points; a file that is missing, unreadable or holds no integer is empty.
struct RawLimits {
  std::string stem;  // "temp1" of an hwmon input; empty for a zone
  std::string chip;  // the hwmon chip's name ("coretemp"); empty for a zone
  std::optional<long> max, crit, emergency, min, lcrit;
  std::optional<long> max_hyst, crit_hyst, emergency_hyst;  // absolute temperatures
  std::vector<std::string> flags_set;  // the alarm and fault flags reading non-zero: "alarm", "crit_alarm", "fault" …
  std::vector<RawTrip> trips;
};

/* Reading */
// The limit files beside an hwmon input (…/hwmon1/temp3_input, or one in hwmon1/device/).
RawLimits read_hwmon_limits(const std::string& input_path);
// The trip points of a thermal zone directory (…/thermal_zone0).
RawLimits read_zone_limits(const std::string& zone_dir);

/* Checked limits */
enum class LimitKind { low, high, crit, emergency };
inline constexpr std::array<LimitKind, 4> limit_kinds = {LimitKind::low, LimitKind::high, LimitKind::crit,
                                                         LimitKind::emergency};
// "low", "high", "crit", "emergency": the names of JSON keys and of --limit.
std::string_view limit_kind_name(LimitKind kind);

struct Limit {
  double celsius = 0;
  // How far below the limit a reading must fall to leave its level; empty when the
  // kernel gave no valid one.
  std::optional<double> hysteresis;
};

// A value that the checks refused: the file it came from, what the file held, and why.
struct RejectedLimit {
  std::string file;  // "temp2_max", "trip_point_3_temp"
  long raw = 0;      // millidegrees, as the file held them
  std::string reason;
  bool operator==(const RejectedLimit&) const = default;
};

// A flag the chip set itself. A latched one stays set once the chip saw the condition
// (coretemp's crit_alarm logs a past event), so it says nothing of now.
struct KernelAlarm {
  std::string flag;  // "alarm", "crit_alarm", "fault" …
  bool latched = false;
  bool operator==(const KernelAlarm&) const = default;
};

struct SensorLimits {
  std::array<std::optional<Limit>, limit_kinds.size()> kept;  // by LimitKind
  std::vector<RejectedLimit> rejected;
  std::vector<KernelAlarm> kernel_alarms;  // only the flags of chips that set them truthfully

  const std::optional<Limit>& operator[](LimitKind kind) const { return kept[size_t(kind)]; }
  std::optional<Limit>& operator[](LimitKind kind) { return kept[size_t(kind)]; }
};

/* Checking */
// Maps the raw values to low, high, crit and emergency and keeps the ones that can be
// true: high is the lowest of hwmon max and the zone's passive and hot trips, crit the
// lowest of hwmon crit and the zone's critical trips, emergency and low hwmon's own;
// active trips are fan steps and play no part. `reading` is the sensor's latest reading
// in degrees C, if any: an unset 8-bit limit reads 127 C just as an unconnected input does.
SensorLimits check_limits(const RawLimits& raw, std::optional<double> reading);

// Whether one of the kept limits lies above the reading: such a sensor is rated for
// more, so a reading that high is no sign of an unconnected input.
bool has_limit_above(const SensorLimits& limits, double reading);
// The highest of the kept high, crit and emergency in millidegrees: the reading below which
// has_limit_above holds of an upper limit, as SensorRecord::own_limit_millic keeps it.
std::optional<long> highest_limit_millic(const SensorLimits& limits);

// The hysteresis a level falls back by when the kernel gave none for its limit.
inline constexpr double default_hysteresis_celsius = 2.0;
