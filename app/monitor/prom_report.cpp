/*
 * Turns the monitor's newest sample into one Prometheus text. prom_snapshot copies what is needed
 * out of the state, so prom_text works on plain values alone: it names and sorts the sensors, and
 * add_sensor then files each one's lines under the metrics they belong to. The lines are gathered
 * per family because the format wants a metric's samples together, while the sensors are walked
 * one at a time. A temperature, level or limit that isn't known gets no line.
 */
#include "app/monitor/prom_report.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>

#include "app/monitor/monitor_state.h"
#include "app/sensors/name_text.h"

namespace {

// Prometheus parses numbers as Go's ParseFloat does; the shortest text that reads back
// as the same double is both exact and what its own clients write. Found by precision
// with printf rather than std::to_chars, whose floating-point code links the maths library.
std::string prom_number(double value) {
  // Takes in -0 too, which %g would print as "-0".
  if (value == 0) return "0";
  char text[32];
  // 57 is "6e+01" at one digit and ends the loop at two; 1772366405.123 needs 13. A value that has
  // an exponent at each precision keeps the 17-digit text, which still reads back as the same
  // double.
  for (int digits = 1; digits <= 17; ++digits) {
    std::snprintf(text, sizeof text, "%.*g", digits, value);
    // 100 at one digit is "1e+02": exact, but no reader of these files expects it.
    if (std::strtod(text, nullptr) == value && !std::strchr(text, 'e')) break;
  }
  return text;
}

// Two sensors shown under one name (the default mode's "hwmon", cut long names) would
// be one series twice, which the collector refuses: the later ones get " #2", " #3".
std::vector<std::string> unique_names(const std::vector<PromSensor>& sensors) {
  std::vector<std::string> names;
  std::set<std::string> taken;
  for (const PromSensor& sensor : sensors) {
    // Made valid before the comparison, as two names that differ only in replaced bytes would
    // otherwise come out alike.
    const std::string name = valid_utf8(sensor.name);
    std::string unique = name;
    // Given and numbered names share one set: "hwmon", "hwmon #2", "hwmon" makes the third "hwmon
    // #3", not a second "hwmon #2".
    for (int n = 2; taken.contains(unique); ++n) unique = name + " #" + std::to_string(n);
    taken.insert(unique);
    names.push_back(std::move(unique));
  }
  return names;
}

struct Family {
  const char* name;
  const char* help;
  std::string samples;  // whole lines
};

class Families {
 public:
  Families()
      : families_{{"heatstrip_last_reading_timestamp_seconds",
                   "Unix time of the reading these values come from.", {}},
                  {"heatstrip_sensor_state",
                   "1 for the state of the sensor's last reading (ok, asleep, stalled, unavailable, implausible), "
                   "0 for the other states.",
                   {}},
                  {"heatstrip_temperature_celsius",
                   "The sensor's last reading in degrees Celsius; none when that reading was not ok.", {}},
                  {"heatstrip_temperature_level",
                   "The sensor's level against its limits: 0 normal, 1 high, 2 crit; none without a limit.", {}},
                  {"heatstrip_temperature_limit_celsius",
                   "The sensor's limits that passed heatstrip's checks, in degrees Celsius.", {}}} {}

  // labels: name="value" pairs already escaped, without the braces.
  void add(size_t family, const std::string& labels, const std::string& value) {
    std::string& samples = families_[family].samples;
    samples += families_[family].name;
    if (!labels.empty()) samples += "{" + labels + "}";
    samples += " " + value + "\n";
  }

  // A family without samples still gets its HELP and TYPE lines.
  std::string text() const {
    std::string text;
    for (const Family& family : families_) {
      text += std::string("# HELP ") + family.name + " " + family.help + "\n";
      text += std::string("# TYPE ") + family.name + " gauge\n";
      text += family.samples;
    }
    return text;
  }

 private:
  Family families_[5];
};

// Indexes into families_, so the order here must match the one in the constructor, which is also
// the order written.
enum FamilyIndex : size_t { timestamp, sensor_state, temperature, level, limit };

std::string label(const char* name, std::string_view value) {
  return std::string(name) + "=\"" + prom_label_value(value) + "\"";
}

const char* source_name(SensorSource source) { return source == SensorSource::hwmon ? "hwmon" : "thermal"; }

// The kinds a level goes by, and the states, each in the order of their names.
constexpr LimitKind written_limits[] = {LimitKind::crit, LimitKind::emergency, LimitKind::high};
// A state left out of this list would get no line, and a sensor in that state would show 0 for all
// the others.
constexpr ReadingState states_by_name[] = {ReadingState::asleep, ReadingState::implausible, ReadingState::ok,
                                           ReadingState::stalled, ReadingState::unavailable};

// What a dashboard compares with: 0 normal, 1 high, 2 crit.
std::string level_value(SensorLevel level) {
  // Unknown would come out as "0", the same as normal, so add_sensor leaves that level out before
  // it asks.
  return level == SensorLevel::crit ? "2" : level == SensorLevel::high ? "1" : "0";
}

// The order of the loops gives the order of the lines within a family, so both lists must stay
// sorted by name.
void add_sensor(Families& families, const std::string& name, const PromSensor& sensor) {
  const std::string sensor_label = label("sensor", name);
  for (ReadingState state : states_by_name) {
    families.add(sensor_state, sensor_label + "," + label("state", state_name(state)),
                 state == sensor.state ? "1" : "0");
  }
  if (sensor.state == ReadingState::ok && sensor.celsius) {
    families.add(temperature,
                 sensor_label + "," + label("chip", sensor.chip) + "," + label("source", source_name(sensor.source)),
                 prom_number(*sensor.celsius));
  }
  if (sensor.level != SensorLevel::unknown) {
    families.add(level, sensor_label, level_value(sensor.level));
  }
  for (LimitKind kind : written_limits) {
    if (const std::optional<Limit>& kept = sensor.limits[kind]) {
      families.add(limit, sensor_label + "," + label("kind", limit_kind_name(kind)), prom_number(kept->celsius));
    }
  }
}

}  // namespace

std::string prom_label_value(std::string_view text) {
  std::string escaped;
  // Going byte by byte can't split a character: in UTF-8 the bytes of a longer sequence are all
  // 0x80 or above, so none equals one of the three escaped here.
  for (char c : valid_utf8(text)) {
    if (c == '\\')
      escaped += "\\\\";
    else if (c == '"')
      escaped += "\\\"";
    else if (c == '\n')
      escaped += "\\n";
    else
      escaped += c;
  }
  return escaped;
}

std::string prom_text(const PromSnapshot& snapshot) {
  Families families;
  families.add(timestamp, "", prom_number(double(snapshot.time_ms) / 1000));
  const std::vector<std::string> names = unique_names(snapshot.sensors);
  // Indices are sorted instead of the names, so that each name stays paired with its sensor. The
  // names are unique by now, which leaves no ties and gives the same order at each writing.
  std::vector<size_t> order(names.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return names[a] < names[b]; });
  for (size_t i : order) add_sensor(families, names[i], snapshot.sensors[i]);
  return families.text();
}

PromSnapshot prom_snapshot(const MonitorState& state, const std::vector<std::string>& chips) {
  PromSnapshot snapshot;
  const SampleTable& table = state.samples;
  // Before the first sample the snapshot has no sensors and a time of 0.
  if (samples_kept(table) == 0) return snapshot;
  // Samples are counted among those the table still keeps, not from the start of the run.
  const int newest = samples_kept(table) - 1;
  snapshot.time_ms = sample_time_ms(table, newest);
  for (size_t i = 0; i < state.sensors.size(); ++i) {
    PromSensor sensor;
    sensor.name = state.sensors[i].name;
    // A chips list shorter than the sensors gives the rest an empty chip label.
    sensor.chip = i < chips.size() ? chips[i] : "";
    sensor.source = state.sensors[i].source;
    const Reading reading = reading_at(table, newest, int(i));
    sensor.state = reading.state;
    sensor.celsius = ok_celsius(reading);
    // Without an entry for this sensor the limits stay as constructed, and no limit is copied.
    if (i < state.levels.limits.size()) sensor.limits = state.levels.limits[i];
    sensor.level = level_at(state.levels, i);
    snapshot.sensors.push_back(std::move(sensor));
  }
  return snapshot;
}
