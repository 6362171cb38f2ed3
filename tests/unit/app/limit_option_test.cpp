/*
 * Checks the --limit option from its text to its effect. add_limit_override parses one value and
 * either appends an override to the list or returns a message, and apply_limit_overrides then lays
 * the list over a sensor's own limits by name. The tests cover accepted forms, refused forms with
 * their full messages, and the result of several overrides that match the same sensor.
 */
#include <gtest/gtest.h>

#include "app/cli/limit_option.h"

namespace {

TEST(LimitOption, ParsesPatternsKindsAndUnits) {
  struct Case {
    const char* value;
    LimitOverride expected;
  };
  // Values end up in Celsius: 212F is (212 - 32) * 5 / 9 = 100 and 176f is 80. The unit letter may
  // be of either case, and without one the number is Celsius. A kind that is not given stays
  // empty.
  const Case cases[] = {
      {"Core*:high=80", {"Core*", 80.0, std::nullopt}},
      {"Core*:high=80,crit=95", {"Core*", 80.0, 95.0}},
      {"nvme Composite:crit=84.5C", {"nvme Composite", std::nullopt, 84.5}},
      {"*:crit=212F", {"*", std::nullopt, 100.0}},
      {"*:high=176f,crit=100c", {"*", 80.0, 100.0}},
      {"*:high=-5", {"*", -5.0, std::nullopt}},
      {"*:high=70,high=75", {"*", 75.0, std::nullopt}},  // the later one wins
      // A glob may hold ':'; the list after the last one is the limits.
      {"a:b*:high=70", {"a:b*", 70.0, std::nullopt}},
  };
  for (const Case& c : cases) {
    std::vector<LimitOverride> overrides;
    EXPECT_EQ(add_limit_override(overrides, c.value), std::nullopt) << c.value;
    // Fatal, since the lines below index the first element; the has_value checks are fatal for the
    // same reason before the dereference.
    ASSERT_EQ(overrides.size(), 1u) << c.value;
    EXPECT_EQ(overrides[0].pattern, c.expected.pattern) << c.value;
    ASSERT_EQ(overrides[0].high.has_value(), c.expected.high.has_value()) << c.value;
    if (c.expected.high) {
      // The conversion from Fahrenheit is done in floating point, so an exact comparison could
      // fail on the last bits.
      EXPECT_NEAR(*overrides[0].high, *c.expected.high, 1e-9) << c.value;
    }
    ASSERT_EQ(overrides[0].crit.has_value(), c.expected.crit.has_value()) << c.value;
    if (c.expected.crit) {
      EXPECT_NEAR(*overrides[0].crit, *c.expected.crit, 1e-9) << c.value;
    }
  }
}

TEST(LimitOption, RefusesBadFormsWithAClearMessage) {
  const std::string form = "want PATTERN:KIND=VALUE[,KIND=VALUE...], KIND high or crit, as 'Core*:high=80,crit=95'";
  const std::string not_degrees = " is not a temperature, want degrees as 80, 80.5C or 176F)";
  struct Case {
    const char* value;
    std::string message;
  };
  // The message quotes the whole value first, then the part that failed, so a trailing comma is
  // reported as an empty item ''. Kinds are matched by case, unlike unit letters. Temperatures
  // below absolute zero are refused in either unit: -460F is about -273.3 C, under the limit of
  // -273.15.
  const Case cases[] = {
      {"", "invalid --limit '' (" + form + ")"},
      {"Core 0", "invalid --limit 'Core 0' (" + form + ")"},
      {":high=80", "invalid --limit ':high=80' (no pattern before ':'; " + form + ")"},
      {"Core*:", "invalid --limit 'Core*:' (no limit after ':'; " + form + ")"},
      {"Core*:80", "invalid --limit 'Core*:80' ('80' is not KIND=VALUE; " + form + ")"},
      {"Core*:high=80,", "invalid --limit 'Core*:high=80,' ('' is not KIND=VALUE; " + form + ")"},
      {"Core*:max=80", "invalid --limit 'Core*:max=80' (unknown kind 'max', want high or crit)"},
      {"Core*:High=80", "invalid --limit 'Core*:High=80' (unknown kind 'High', want high or crit)"},
      {"Core*:low=10", "invalid --limit 'Core*:low=10' (unknown kind 'low', want high or crit)"},
      {"Core*:high=", "invalid --limit 'Core*:high=' (''" + not_degrees},
      {"Core*:high=hot", "invalid --limit 'Core*:high=hot' ('hot'" + not_degrees},
      {"Core*:high=80K", "invalid --limit 'Core*:high=80K' ('80K'" + not_degrees},
      {"Core*:high=8o", "invalid --limit 'Core*:high=8o' ('8o'" + not_degrees},
      {"Core*:high=inf", "invalid --limit 'Core*:high=inf' ('inf'" + not_degrees},
      {"Core*:high=0x50", "invalid --limit 'Core*:high=0x50' ('0x50'" + not_degrees},
      {"Core*:high=1.2.3", "invalid --limit 'Core*:high=1.2.3' ('1.2.3'" + not_degrees},
      {"Core*:high=C", "invalid --limit 'Core*:high=C' ('C'" + not_degrees},
      {"Core*:high=-300", "invalid --limit 'Core*:high=-300' ('-300'" + not_degrees},
      {"Core*:high=-460F", "invalid --limit 'Core*:high=-460F' ('-460F'" + not_degrees},
      {"Core*:high=90,crit=80", "invalid --limit 'Core*:high=90,crit=80' (high above crit)"},
  };
  for (const Case& c : cases) {
    std::vector<LimitOverride> overrides;
    EXPECT_EQ(add_limit_override(overrides, c.value), c.message) << c.value;
    // A refused value must leave the list as it was, even when part of it parsed, as in
    // "high=90,crit=80".
    EXPECT_TRUE(overrides.empty()) << c.value;
  }
}

TEST(LimitOption, OverridesMatchingSensorsInOrder) {
  std::vector<LimitOverride> overrides;
  // The order matters, because a later match replaces an earlier one kind by kind. "Core 1" takes
  // high 70, then 75 with crit 90, then crit 95, and ends at 75 and 95. "Core 10" does not match
  // "Core ?", where ? stands for one character, and keeps the crit of 100 it started with.
  for (const char* value : {"Core*:high=70", "Core 1:high=75,crit=90", "nvme*:crit=80", "Core ?:crit=95"}) {
    ASSERT_EQ(add_limit_override(overrides, value), std::nullopt);
  }
  SensorLimits kernel;
  // The hysteresis belongs to this value: an overridden high loses it, while "Package id 0", which
  // no pattern matches, keeps its 4.0.
  kernel[LimitKind::high] = Limit{84, 4.0};
  kernel[LimitKind::crit] = Limit{100, std::nullopt};
  // Overrides leave the list of rejected limits alone, so this entry must still be there after
  // each case.
  kernel.rejected.push_back({"temp1_min", -273150, "at or below absolute zero"});

  struct Case {
    const char* name;
    double high, crit;
    std::optional<double> high_hysteresis;
  };
  const Case cases[] = {
      {"Core 0", 70, 95, std::nullopt},
      {"Core 1", 75, 95, std::nullopt},
      {"Core 10", 70, 100, std::nullopt},
      {"Package id 0", 84, 100, 4.0},
      {"core 0", 84, 100, 4.0},  // globs match as --hide's do: case counts
  };
  for (const Case& c : cases) {
    // A fresh copy for each case, so that no override carries over to the next name.
    SensorLimits limits = kernel;
    apply_limit_overrides(overrides, c.name, limits);
    EXPECT_EQ(limits[LimitKind::high]->celsius, c.high) << c.name;
    EXPECT_EQ(limits[LimitKind::high]->hysteresis, c.high_hysteresis) << c.name;
    EXPECT_EQ(limits[LimitKind::crit]->celsius, c.crit) << c.name;
    EXPECT_EQ(limits.rejected.size(), 1u) << c.name;
  }
  // A sensor without limits of its own gets them.
  SensorLimits none;
  apply_limit_overrides(overrides, "nvme Composite", none);
  // The matching pattern sets crit alone, so high must stay empty rather than become some default.
  EXPECT_FALSE(none[LimitKind::high]);
  EXPECT_EQ(none[LimitKind::crit]->celsius, 80);
}

}  // namespace
