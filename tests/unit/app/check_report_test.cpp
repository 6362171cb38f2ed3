/*
 * Checks the one-line report and status made from a list of sensors, and the label and temperature
 * formatting such a line needs. Expected lines are written out in full, so a change in wording,
 * rounding, order or separators shows up as a failure. Readings and limits go in as Celsius, and
 * the unit affects only the text that comes out.
 */
#include <gtest/gtest.h>

#include "app/monitor/check_report.h"

namespace {

constexpr SensorLevel normal = SensorLevel::normal, high = SensorLevel::high, crit = SensorLevel::crit,
                      unknown = SensorLevel::unknown;
constexpr TemperatureUnit celsius = TemperatureUnit::celsius, fahrenheit = TemperatureUnit::fahrenheit;

TEST(CheckReport, GivesTheStatusAndLineOfThePluginConvention) {
  // The values are the name, reading, high limit, critical limit and level. The level is given,
  // not worked out here, so it has to agree with the numbers by hand.
  const CheckedSensor core0{"Core 0", 101, 84, 100, crit};
  const CheckedSensor core1{"Core 1", 86, 84, 100, high};
  const CheckedSensor core2{"Core 2", 55.125, 84, 100, normal};
  const CheckedSensor tctl{"Tctl", 63.375, 70, std::nullopt, normal};
  const CheckedSensor zone{"acpitz", 45, std::nullopt, std::nullopt, unknown};
  // It has a critical limit but no reading. The expected lines show U for its value and leave it
  // out of the count of sensors with limits.
  const CheckedSensor asleep{"amdgpu edge", std::nullopt, std::nullopt, 100, unknown};
  struct Case {
    const char* what;
    std::vector<CheckedSensor> sensors;
    TemperatureUnit unit;
    CheckStatus status;
    std::string line;
  };
  // The part before the bar rounds for people, the part after it keeps precision: Tctl is 63.4 C
  // and then 63.375. A missing limit leaves its field empty, as in 63.375;70; with nothing at the
  // end. Alarms are sorted with crit before high and the hottest first, while the data after the
  // bar stays in input order. In Fahrenheit the limits are converted too: 101 with limits 84 and
  // 100 becomes 213.8;183.2;212.
  const Case cases[] = {
      {"all normal", {core2, tctl, zone}, celsius, CheckStatus::ok,
       "HEATSTRIP OK - 3 sensor(s), 2 with limits, none high; hottest Tctl 63.4 C | 'Core 2'=55.125;84;100 "
       "'Tctl'=63.375;70; 'acpitz'=45;;"},
      {"one high", {core2, core1}, celsius, CheckStatus::warning,
       "HEATSTRIP WARNING - Core 1 86.0 C (high 84 C) | 'Core 2'=55.125;84;100 'Core 1'=86;84;100"},
      {"crit before high, hottest first", {core1, core2, core0, CheckedSensor{"Core 3", 103, 84, 100, crit}}, celsius,
       CheckStatus::critical,
       "HEATSTRIP CRITICAL - Core 3 103.0 C (crit 100 C), Core 0 101.0 C (crit 100 C), Core 1 86.0 C (high 84 C) | "
       "'Core 1'=86;84;100 'Core 2'=55.125;84;100 'Core 0'=101;84;100 'Core 3'=103;84;100"},
      {"a sensor without a reading", {asleep, core2}, celsius, CheckStatus::ok,
       "HEATSTRIP OK - 2 sensor(s), 1 with limits, none high; hottest Core 2 55.1 C | 'amdgpu edge'=U;;100 "
       "'Core 2'=55.125;84;100"},
      {"no sensor", {}, celsius, CheckStatus::unknown, "HEATSTRIP UNKNOWN - no temperature sensor found"},
      {"no reading at all", {asleep, asleep}, celsius, CheckStatus::unknown,
       "HEATSTRIP UNKNOWN - no reading from 2 sensor(s) | 'amdgpu edge'=U;;100 'amdgpu edge'=U;;100"},
      {"in fahrenheit", {core0, tctl}, fahrenheit, CheckStatus::critical,
       "HEATSTRIP CRITICAL - Core 0 213.8 F (crit 212 F) | 'Core 0'=213.8;183.2;212 'Tctl'=146.075;158;"},
      {"below zero", {CheckedSensor{"outside", -10.5, 40, std::nullopt, normal}}, fahrenheit, CheckStatus::ok,
       "HEATSTRIP OK - 1 sensor(s), 1 with limits, none high; hottest outside 13.1 F | 'outside'=13.1;104;"},
  };
  for (const Case& c : cases) {
    const CheckReport report = check_report(c.sensors, c.unit);
    EXPECT_EQ(report.status, c.status) << c.what;
    EXPECT_EQ(report.line, c.line) << c.what;
  }
}

TEST(CheckReport, QuotesLabelsAndKeepsHostileNamesFromBreakingTheLine) {
  struct Case {
    std::string name;
    std::string label;
  };
  // A quote inside a label is doubled, so two quotes become six with the enclosing pair. Equals
  // signs, bars and line breaks turn into underscores because they would split the data, while
  // UTF-8 bytes pass unchanged.
  const Case cases[] = {
      {"Core 0", "'Core 0'"},
      {"it's", "'it''s'"},
      {"''", "''''''"},
      {"a=b", "'a_b'"},
      {"a|b", "'a_b'"},
      {"two\nlines\r", "'two_lines_'"},
      {"t\xc3\xa9mp", "'t\xc3\xa9mp'"},
  };
  for (const Case& c : cases) EXPECT_EQ(perfdata_label(c.name), c.label) << c.name;

  // The readable part needs the same replacement, since a bar or line break there would end it
  // early.
  const CheckReport report = check_report({CheckedSensor{"x|y\nz", 90, 80, std::nullopt, high}}, celsius);
  EXPECT_EQ(report.line, "HEATSTRIP WARNING - x_y_z 90.0 C (high 80 C) | 'x_y_z'=90;80;");
}

TEST(TemperatureUnits, ConvertValuesAndDeltasAndWriteThem) {
  struct Case {
    double celsius;
    TemperatureUnit unit;
    const char* degrees;
    const char* limit;
  };
  // Readings show one decimal, limits drop a zero decimal. 84.85 gives 84.8 because the nearest
  // double lies just below it. -0.01 keeps its sign as a reading but becomes plain 0 as a limit.
  const Case cases[] = {
      {85, fahrenheit, "185.0F", "185"},     {85, celsius, "85.0C", "85"},
      {-40, fahrenheit, "-40.0F", "-40"},    {0, fahrenheit, "32.0F", "32"},
      {84.85, celsius, "84.8C", "84.8"},     {81.85, fahrenheit, "179.3F", "179.3"},
      {-0.01, celsius, "-0.0C", "0"},        {100, fahrenheit, "212.0F", "212"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(degrees_text(c.celsius, c.unit), c.degrees) << c.celsius;
    EXPECT_EQ(limit_text(c.celsius, c.unit), c.limit) << c.celsius;
  }
  // A difference is scaled by 1.8 without the offset of 32: 2 degrees become 3.6, where a reading
  // of 2 would become 35.6.
  EXPECT_DOUBLE_EQ(delta_in_unit(2, fahrenheit), 3.6);
  EXPECT_DOUBLE_EQ(delta_in_unit(2, celsius), 2);
  EXPECT_DOUBLE_EQ(from_fahrenheit(to_fahrenheit(37.5)), 37.5);
  EXPECT_EQ(unit_header("CUR", fahrenheit), "CUR F");
  EXPECT_EQ(unit_header("MAX", celsius), "MAX C");
}

}  // namespace
