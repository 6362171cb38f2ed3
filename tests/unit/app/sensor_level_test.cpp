/*
 * Feeds series of readings to advance_level and checks the level and the event after each one. A
 * LevelTracker carries the level and the progress towards an alarm from reading to reading. A rise
 * changes the level at once, but its alarm waits for a second valid reading that holds it. A drop
 * takes effect only once the reading is below the limit by more than the hysteresis, and it is
 * reported only if an alarm came before.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/monitor/sensor_level.h"

namespace {

using Kind = LevelEvent::Kind;
constexpr SensorLevel normal = SensorLevel::normal, high = SensorLevel::high, crit = SensorLevel::crit,
                      unknown = SensorLevel::unknown;

SensorLimits limits_of(std::optional<Limit> high_limit, std::optional<Limit> crit_limit,
                       std::optional<Limit> emergency = {}) {
  SensorLimits limits;
  limits[LimitKind::high] = high_limit;
  limits[LimitKind::crit] = crit_limit;
  limits[LimitKind::emergency] = emergency;
  return limits;
}

// A reading that is not a real temperature.
constexpr std::optional<double> not_ok = std::nullopt;

// One reading and what must follow from it. A step without an event demands that advance_level
// returns none, so an extra alarm fails the test too.
struct Step {
  std::optional<double> reading;
  SensorLevel level;
  std::optional<LevelEvent> event = std::nullopt;
};

LevelEvent alarm(SensorLevel level, double celsius, double limit) { return {Kind::alarm, level, celsius, limit}; }
// The level is the one fallen to, while the limit is the one left behind: from high 84 down to
// 81.9 gives normal with 84.
LevelEvent fall_back(SensorLevel level, double celsius, double limit) {
  return {Kind::fall_back, level, celsius, limit};
}

TEST(SensorLevel, FollowsReadingsWithHysteresisAndAlarmsOnRisesThatHold) {
  // No hysteresis is given, so the default of 2 C applies: after a rise past 84 the level stays
  // high at 82 and returns to normal at 81.9.
  const SensorLimits coretemp = limits_of(Limit{84, std::nullopt}, Limit{100, std::nullopt});
  // Here the limit brings its own 5 C, so 75 is still high and 74.9 is normal.
  const SensorLimits with_hyst = limits_of(Limit{80, 5.0}, Limit{100, std::nullopt});
  const SensorLimits emergency_only = limits_of(std::nullopt, std::nullopt, Limit{105, std::nullopt});
  struct Case {
    const char* what;
    SensorLimits limits;
    std::vector<Step> steps;
  };
  // In "high, then crit" the reading 90 starts the count for high. The 101 after it is the second
  // reading at or above 84, so the high alarm comes while the level is already crit. The next 101
  // is the second at or above 100 and raises the crit alarm. Readings that are not ok neither
  // advance nor reset the count: 85, two gaps and another 85 still give an alarm.
  const Case cases[] = {
      {"no limits", SensorLimits{}, {{50, unknown}, {150, unknown}, {150, unknown}}},
      {"one reading at high is no alarm", coretemp, {{50, normal}, {85, high}, {60, normal}, {85, high}}},
      {"a limit is reached at its value", coretemp, {{84, high}, {84, high, alarm(high, 84, 84)}}},
      {"a rise that holds two readings", coretemp,
       {{85, high}, {86, high, alarm(high, 86, 84)}, {87, high}, {88, high}}},
      {"the default 2 C hysteresis", coretemp,
       {{85, high}, {85, high, alarm(high, 85, 84)}, {83, high}, {82, high}, {81.9, normal, fall_back(normal, 81.9, 84)}}},
      {"the kernel's hysteresis", with_hyst,
       {{80, high}, {80, high, alarm(high, 80, 80)}, {76, high}, {75, high}, {74.9, normal, fall_back(normal, 74.9, 80)}}},
      {"re-armed after the fall back", coretemp,
       {{85, high}, {85, high, alarm(high, 85, 84)}, {70, normal, fall_back(normal, 70, 84)}, {85, high},
        {85, high, alarm(high, 85, 84)}}},
      {"straight to crit raises crit alone", coretemp,
       {{101, crit}, {101, crit, alarm(crit, 101, 100)}, {102, crit}}},
      {"high, then crit", coretemp,
       {{90, high}, {101, crit, alarm(high, 101, 84)}, {101, crit, alarm(crit, 101, 100)}}},
      {"from crit back to high, then normal", coretemp,
       {{101, crit}, {101, crit, alarm(crit, 101, 100)}, {98.5, crit}, {97, high, fall_back(high, 97, 100)},
        {83, high}, {81, normal, fall_back(normal, 81, 84)}}},
      {"from crit straight to normal", coretemp,
       {{101, crit}, {101, crit, alarm(crit, 101, 100)}, {50, normal, fall_back(normal, 50, 100)}}},
      {"crit re-armed below crit while still high", coretemp,
       {{101, crit}, {101, crit, alarm(crit, 101, 100)}, {95, high, fall_back(high, 95, 100)},
        {101, crit}, {101, crit, alarm(crit, 101, 100)}}},
      {"a fall back without an alarm says nothing", coretemp, {{101, crit}, {50, normal}, {50, normal}}},
      {"other readings leave the level and the count", coretemp,
       {{85, high}, {not_ok, high}, {not_ok, high}, {85, high, alarm(high, 85, 84)}, {not_ok, high},
        {50, normal, fall_back(normal, 50, 84)}}},
      {"no ok reading yet", coretemp, {{not_ok, unknown}, {not_ok, unknown}}},
      {"emergency stands in for crit", emergency_only,
       {{100, normal}, {105, crit}, {106, crit, alarm(crit, 106, 105)}}},
  };
  for (const Case& c : cases) {
    // New for each case but kept across its steps; a new one per step would never see a rise hold.
    LevelTracker tracker;
    for (size_t i = 0; i < c.steps.size(); ++i) {
      const Step& step = c.steps[i];
      const std::optional<LevelEvent> event = advance_level(tracker, c.limits, step.reading);
      EXPECT_EQ(tracker.level, step.level) << c.what << ", reading " << i;
      EXPECT_EQ(event, step.event) << c.what << ", reading " << i;
    }
  }
}

TEST(SensorLevel, LimitsThatGoAwayLeaveTheLevelUnknownWithoutAFallBack) {
  const SensorLimits coretemp = limits_of(Limit{84, std::nullopt}, Limit{100, std::nullopt});
  LevelTracker tracker;
  advance_level(tracker, coretemp, 90);
  EXPECT_TRUE(advance_level(tracker, coretemp, 90));
  // The alarm for high is still standing here. Without limits there is nothing to compare with, so
  // the level turns unknown and no fall back is reported.
  EXPECT_EQ(advance_level(tracker, SensorLimits{}, 90), std::nullopt);
  EXPECT_EQ(tracker.level, unknown);
  // Back again, the sensor must rise anew to alarm.
  EXPECT_EQ(advance_level(tracker, coretemp, 90), std::nullopt);
  // The count starts from zero after the gap, so it takes two readings at 90 again.
  EXPECT_TRUE(advance_level(tracker, coretemp, 90));
}

}  // namespace
