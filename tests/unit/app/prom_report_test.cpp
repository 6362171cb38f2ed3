/*
 * Checks the text written for a Prometheus collector, from a snapshot of sensors to its metric
 * families and sample lines, and the step before it, which builds the snapshot from the monitor's
 * state. One test pins the whole text; the others build small snapshots and filter out one
 * family's lines, so they stay independent of the help texts. The last test feeds readings through
 * the sample and level stores, as both contribute to a snapshot.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "app/monitor/monitor_state.h"
#include "app/monitor/prom_report.h"

namespace {

constexpr SensorLevel unknown = SensorLevel::unknown, normal = SensorLevel::normal, high = SensorLevel::high,
                      crit = SensorLevel::crit;
constexpr ReadingState ok = ReadingState::ok, unavailable = ReadingState::unavailable,
                       asleep = ReadingState::asleep, implausible = ReadingState::implausible;

// The arguments run high, crit, emergency, low, so the two limits used most can be given alone. A
// missing argument leaves that limit empty, which is different from a limit of 0 degrees.
SensorLimits limits_of(std::optional<double> high_c, std::optional<double> crit_c,
                       std::optional<double> emergency_c = std::nullopt, std::optional<double> low_c = std::nullopt) {
  SensorLimits limits;
  // The explicit std::optional<Limit> gives the conditional a common type; a bare Limit and
  // std::nullopt have none.
  const auto kept = [](std::optional<double> c) { return c ? std::optional<Limit>(Limit{*c, {}}) : std::nullopt; };
  limits[LimitKind::high] = kept(high_c);
  limits[LimitKind::crit] = kept(crit_c);
  limits[LimitKind::emergency] = kept(emergency_c);
  limits[LimitKind::low] = kept(low_c);
  return limits;
}

// The chip and source are fixed, so tests that use this helper can expect the same label tail,
// chip="coretemp",source="hwmon". The value and the state are independent, which lets a case pair
// a temperature with a state that is not ok.
PromSensor sensor(std::string name, std::optional<double> celsius, ReadingState state = ok,
                  SensorLevel level = unknown, SensorLimits limits = {}) {
  return {std::move(name), "coretemp", SensorSource::hwmon, celsius, std::move(limits), level, state};
}

// The sample lines of one family, in the order written.
std::vector<std::string> samples_of(const std::string& text, const std::string& family) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    // The character after the name must be the brace of a label set or the space before a bare
    // value. Without that check a longer family name with the same beginning would match too. HELP
    // and TYPE lines drop out because they start with "#".
    if (line.starts_with(family + "{") || line.starts_with(family + " ")) lines.push_back(line);
  }
  return lines;
}

TEST(PromReport, FamiliesSortedEachWithHelpAndTypeAndNoTimestamps) {
  PromSnapshot snapshot;
  // Milliseconds here, seconds in the text: 1772366405123 must come out as 1772366405.123, with no
  // digits lost and no exponent.
  snapshot.time_ms = 1772366405123;
  snapshot.sensors = {
      sensor("Core 0", 101.5, ok, crit, limits_of(84, 100)),
      {"acpitz", "acpitz", SensorSource::thermal_zone, 47.5, limits_of(std::nullopt, 98), normal, ok},
  };
  // Order is part of what is compared. Within a family "Core 0" precedes "acpitz", as capitals
  // sort before small letters in byte order, and the states and limit kinds are alphabetical too,
  // so crit comes before high. The acpitz sensor has no high limit and gets no line for it.
  EXPECT_EQ(prom_text(snapshot),
            "# HELP heatstrip_last_reading_timestamp_seconds Unix time of the reading these values come from.\n"
            "# TYPE heatstrip_last_reading_timestamp_seconds gauge\n"
            "heatstrip_last_reading_timestamp_seconds 1772366405.123\n"
            "# HELP heatstrip_sensor_state 1 for the state of the sensor's last reading (ok, asleep, stalled, "
            "unavailable, implausible), 0 for the other states.\n"
            "# TYPE heatstrip_sensor_state gauge\n"
            "heatstrip_sensor_state{sensor=\"Core 0\",state=\"asleep\"} 0\n"
            "heatstrip_sensor_state{sensor=\"Core 0\",state=\"implausible\"} 0\n"
            "heatstrip_sensor_state{sensor=\"Core 0\",state=\"ok\"} 1\n"
            "heatstrip_sensor_state{sensor=\"Core 0\",state=\"stalled\"} 0\n"
            "heatstrip_sensor_state{sensor=\"Core 0\",state=\"unavailable\"} 0\n"
            "heatstrip_sensor_state{sensor=\"acpitz\",state=\"asleep\"} 0\n"
            "heatstrip_sensor_state{sensor=\"acpitz\",state=\"implausible\"} 0\n"
            "heatstrip_sensor_state{sensor=\"acpitz\",state=\"ok\"} 1\n"
            "heatstrip_sensor_state{sensor=\"acpitz\",state=\"stalled\"} 0\n"
            "heatstrip_sensor_state{sensor=\"acpitz\",state=\"unavailable\"} 0\n"
            "# HELP heatstrip_temperature_celsius The sensor's last reading in degrees Celsius; none when that "
            "reading was not ok.\n"
            "# TYPE heatstrip_temperature_celsius gauge\n"
            "heatstrip_temperature_celsius{sensor=\"Core 0\",chip=\"coretemp\",source=\"hwmon\"} 101.5\n"
            "heatstrip_temperature_celsius{sensor=\"acpitz\",chip=\"acpitz\",source=\"thermal\"} 47.5\n"
            "# HELP heatstrip_temperature_level The sensor's level against its limits: 0 normal, 1 high, 2 crit; "
            "none without a limit.\n"
            "# TYPE heatstrip_temperature_level gauge\n"
            "heatstrip_temperature_level{sensor=\"Core 0\"} 2\n"
            "heatstrip_temperature_level{sensor=\"acpitz\"} 0\n"
            "# HELP heatstrip_temperature_limit_celsius The sensor's limits that passed heatstrip's checks, in "
            "degrees Celsius.\n"
            "# TYPE heatstrip_temperature_limit_celsius gauge\n"
            "heatstrip_temperature_limit_celsius{sensor=\"Core 0\",kind=\"crit\"} 100\n"
            "heatstrip_temperature_limit_celsius{sensor=\"Core 0\",kind=\"high\"} 84\n"
            "heatstrip_temperature_limit_celsius{sensor=\"acpitz\",kind=\"crit\"} 98\n");
}

// A sensor file's names are bytes from a driver: a quote or a line feed must not end the
// value, and a byte that is not UTF-8 must not make the collector refuse the whole file.
TEST(PromReport, LabelValuesEscapedAsTheFormatSays) {
  struct Case {
    const char* what;
    std::string name;
    std::string escaped;
  };
  // In the case with a backslash before a quote, each of the two gets a backslash of its own, so
  // the five characters end\" become seven. A byte that is not UTF-8 and a lead byte cut off from
  // its character each become U+FFFD, whose UTF-8 bytes are EF BF BD.
  const Case cases[] = {
      {"plain", "Package id 0", "Package id 0"},
      {"a quote", "Core \"0\"", "Core \\\"0\\\""},
      {"a backslash", "C:\\temp", "C:\\\\temp"},
      {"a backslash before a quote", "end\\\"", "end\\\\\\\""},
      {"a line feed", "two\nlines", "two\\nlines"},
      {"other controls kept as they are", "tab\there\rcr", "tab\there\rcr"},
      {"a byte that is not UTF-8", "bad\xff", "bad\xEF\xBF\xBD"},
      {"a cut character", "cut\xC3", "cut\xEF\xBF\xBD"},
      {"valid UTF-8 kept", "Température ✓", "Température ✓"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(prom_label_value(c.name), c.escaped) << c.what;
    // The same name also goes through the whole report, which shows that the escaping is applied
    // to the label there and that the name still yields exactly one sample line.
    PromSnapshot snapshot{{sensor(c.name, 50)}, 0};
    EXPECT_EQ(samples_of(prom_text(snapshot), "heatstrip_temperature_celsius"),
              std::vector<std::string>{"heatstrip_temperature_celsius{sensor=\"" + c.escaped +
                                       "\",chip=\"coretemp\",source=\"hwmon\"} 50"})
        << c.what;
  }
}

// What one sensor adds beside its state: a temperature only for an ok reading, a level
// only when known, and of its kept limits high, crit and emergency.
TEST(PromReport, ReadingsLevelsAndLimitsOnlyWhereThereAreAny) {
  struct Case {
    const char* what;
    PromSensor sensor;
    std::vector<std::string> temperature, level, limits;
  };
  const std::string t = "heatstrip_temperature_celsius{sensor=\"s\",chip=\"coretemp\",source=\"hwmon\"} ";
  // Two cases carry a temperature that must stay out because the state is not ok: 41 while asleep
  // and -104 as implausible. The level is taken from the sensor and not worked out again, so it
  // survives a failed read. In the Fahrenheit case 9.0 keeps the division in floating point: 340 /
  // 9.0 is 37.77777777777778, where an integer 9 would give 37.
  const Case cases[] = {
      {"ok, no limit", sensor("s", 38.85), {t + "38.85"}, {}, {}},
      {"below zero, exact", sensor("s", -0.001), {t + "-0.001"}, {}, {}},
      {"a failed read: no temperature, never NaN", sensor("s", std::nullopt, unavailable), {}, {}, {}},
      {"asleep keeps out a held-over value", sensor("s", 41, asleep), {}, {}, {}},
      {"implausible: read, but no temperature", sensor("s", -104, implausible), {}, {}, {}},
      {"normal", sensor("s", 50, ok, normal, limits_of(80, 100)),
       {t + "50"},
       {"heatstrip_temperature_level{sensor=\"s\"} 0"},
       {"heatstrip_temperature_limit_celsius{sensor=\"s\",kind=\"crit\"} 100",
        "heatstrip_temperature_limit_celsius{sensor=\"s\",kind=\"high\"} 80"}},
      {"high", sensor("s", 85, ok, high, limits_of(80, std::nullopt)),
       {t + "85"},
       {"heatstrip_temperature_level{sensor=\"s\"} 1"},
       {"heatstrip_temperature_limit_celsius{sensor=\"s\",kind=\"high\"} 80"}},
      {"crit, emergency written, low not", sensor("s", 101, ok, crit, limits_of(84.5, 100, 105, -10)),
       {t + "101"},
       {"heatstrip_temperature_level{sensor=\"s\"} 2"},
       {"heatstrip_temperature_limit_celsius{sensor=\"s\",kind=\"crit\"} 100",
        "heatstrip_temperature_limit_celsius{sensor=\"s\",kind=\"emergency\"} 105",
        "heatstrip_temperature_limit_celsius{sensor=\"s\",kind=\"high\"} 84.5"}},
      {"a level kept through a failed read", sensor("s", std::nullopt, unavailable, high, limits_of(80, 100)),
       {},
       {"heatstrip_temperature_level{sensor=\"s\"} 1"},
       {"heatstrip_temperature_limit_celsius{sensor=\"s\",kind=\"crit\"} 100",
        "heatstrip_temperature_limit_celsius{sensor=\"s\",kind=\"high\"} 80"}},
      {"a limit given in F, exact", sensor("s", 30, ok, normal, limits_of(std::nullopt, (100 - 32) * 5 / 9.0)),
       {t + "30"},
       {"heatstrip_temperature_level{sensor=\"s\"} 0"},
       {"heatstrip_temperature_limit_celsius{sensor=\"s\",kind=\"crit\"} 37.77777777777778"}},
  };
  for (const Case& c : cases) {
    const std::string text = prom_text({{c.sensor}, 0});
    EXPECT_EQ(samples_of(text, "heatstrip_temperature_celsius"), c.temperature) << c.what;
    EXPECT_EQ(samples_of(text, "heatstrip_temperature_level"), c.level) << c.what;
    EXPECT_EQ(samples_of(text, "heatstrip_temperature_limit_celsius"), c.limits) << c.what;
    const std::string state = std::string("heatstrip_sensor_state{sensor=\"s\",state=\"") + state_name(c.sensor.state);
    // The closing quote, brace and line feed are part of the search, so the state's name must
    // match in full and its value must be exactly 1.
    EXPECT_NE(text.find(state + "\"} 1\n"), text.npos) << c.what;
    EXPECT_EQ(text.find("NaN"), text.npos) << c.what;
  }
}

// One name twice would be one series twice, which the collector refuses with the file.
TEST(PromReport, NamesShownTwiceBecomeDistinctSeries) {
  // Names are settled in snapshot order. The second "hwmon" (50) takes "hwmon #2", so the sensor
  // really called that (60) becomes "hwmon #2 #2", and the third "hwmon" (70) gets "hwmon #3".
  const PromSnapshot snapshot{{sensor("hwmon", 30), sensor("acpitz", 40), sensor("hwmon", 50), sensor("hwmon #2", 60),
                               sensor("hwmon", 70)},
                              0};
  const std::string t = "heatstrip_temperature_celsius{sensor=\"";
  const std::string rest = "\",chip=\"coretemp\",source=\"hwmon\"} ";
  // The lines follow the names, not the finished text: a space sorts before a closing quote, so
  // sorting whole lines would put "hwmon #2" ahead of "hwmon".
  EXPECT_EQ(samples_of(prom_text(snapshot), "heatstrip_temperature_celsius"),
            (std::vector<std::string>{t + "acpitz" + rest + "40", t + "hwmon" + rest + "30",
                                      t + "hwmon #2" + rest + "50", t + "hwmon #2 #2" + rest + "60",
                                      t + "hwmon #3" + rest + "70"}));
}

TEST(PromReport, SnapshotOfTheNewestSample) {
  MonitorState state;
  state.sensors.resize(2);
  state.sensors[0].name = "Core 0";
  state.sensors[0].source = SensorSource::hwmon;
  state.sensors[1].name = "acpitz";
  start_samples(state.samples, {40, 30}, 4);
  start_levels(state.levels, state.sensors.size());
  // The pattern matches the first sensor only and gives it a high limit of 80 with no crit. The
  // second sensor gets no limit, so its level has to stay unknown.
  set_limits(state.levels, 0, {}, "Core 0", {{"Core*", 80, std::nullopt}});
  // Readings are in millidegrees, so 86500 must appear as 86.5 in the snapshot. The second sensor
  // reads well once and then fails, which shows that its older 30 degrees are not carried over.
  const Reading first[] = {{85000, ok}, {30000, ok}}, second[] = {{86500, ok}, {no_reading, unavailable}};
  for (const auto& [time_ms, readings] : {std::pair{1772366405000, std::span<const Reading>(first)},
                                          std::pair{1772366406500, std::span<const Reading>(second)}}) {
    // Each set of readings goes to both stores, oldest first, since the snapshot takes its values
    // from the samples and its level from the levels.
    add_sample(state.samples, time_ms, readings);
    advance_levels(state.levels, readings);
  }

  const PromSnapshot snapshot = prom_snapshot(state, {"coretemp", "acpitz"});
  EXPECT_EQ(snapshot.time_ms, 1772366406500);
  ASSERT_EQ(snapshot.sensors.size(), 2u);
  const PromSensor& core = snapshot.sensors[0];
  EXPECT_EQ(core.name, "Core 0");
  EXPECT_EQ(core.chip, "coretemp");
  EXPECT_EQ(core.source, SensorSource::hwmon);
  EXPECT_EQ(core.celsius, 86.5);
  EXPECT_EQ(core.state, ok);
  EXPECT_EQ(core.level, high);
  ASSERT_TRUE(core.limits[LimitKind::high]);
  EXPECT_EQ(core.limits[LimitKind::high]->celsius, 80);
  const PromSensor& zone = snapshot.sensors[1];
  EXPECT_EQ(zone.chip, "acpitz");
  // The source of this sensor was not set above, so this relies on the default being thermal_zone.
  EXPECT_EQ(zone.source, SensorSource::thermal_zone);
  EXPECT_EQ(zone.celsius, std::nullopt);
  EXPECT_EQ(zone.state, unavailable);
  EXPECT_EQ(zone.level, unknown);
}

}  // namespace
