/*
 * Checks how per-sensor limits and alarm levels are set up and then moved by readings. The fixture
 * runs a discovery over a coretemp tree, sizes the levels from the sensors found and passes each
 * set of limits read into them. The tests then hand whole samples to advance_levels, one reading
 * per sensor in sensor order, and look at the events returned and the levels left behind.
 * start_levels has to come before set_limits, because it makes the per-sensor entries and clears
 * what they held.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/monitor/run_levels.h"
#include "app/monitor/sampler.h"
#include "tests/support/sysfs_tree.h"

namespace {

// coretemp: max 84, crit 100 on each of its five inputs; read as a run reads them.
struct CoretempRun {
  SysfsTree tree{fixture_tree("limits/coretemp")};
  std::vector<SensorRecord> sensors;
  RunLevels levels;

  explicit CoretempRun(const std::vector<LimitOverride>& overrides = {}) {
    Sampler sampler;
    sampler.discover(tree.root(), SensorChoice{});
    std::optional<Sampler::Found> found = sampler.take_discovery(1);
    // Without a discovery the sensors and levels stay empty, so each test asserts the sensor count
    // before it indexes them.
    if (!found) return;
    sensors = found->discovery.sensors;
    start_levels(levels, sensors.size());
    for (Sampler::LimitsRead& read : sampler.take_limits()) {
      set_limits(levels, read.sensor, std::move(read.limits), sensors[read.sensor].name, overrides);
    }
  }
};

TEST(RunLevels, LimitsFromTheFilesWithTheUsersOverridesByShownName) {
  // The pattern matches two cores and the plain name one of them, and each override sets one limit
  // and leaves the other alone. Sensor 2 matches both, so it gets high 70 from the first and crit
  // 90 from the second, while sensors 0 and 3 keep the files' 84 and 100.
  const CoretempRun run({{"Core [01]", 70.0, std::nullopt}, {"Core 1", std::nullopt, 90.0}});
  ASSERT_EQ(run.sensors.size(), 5u);
  ASSERT_EQ(run.levels.limits.size(), 5u);
  EXPECT_EQ(run.levels.trackers.size(), 5u);
  const struct {
    size_t sensor;
    double high, crit;
  } expected[] = {{0, 84, 100}, {1, 70, 100}, {2, 70, 90}, {3, 84, 100}};
  for (const auto& e : expected) {
    EXPECT_EQ(run.levels.limits[e.sensor][LimitKind::high]->celsius, e.high) << run.sensors[e.sensor].name;
    EXPECT_EQ(run.levels.limits[e.sensor][LimitKind::crit]->celsius, e.crit) << run.sensors[e.sensor].name;
  }
  // A new discovery starts the levels again.
  RunLevels levels = run.levels;
  // Gives the copy a level to lose; its limits are still those of the run, so the restart has both
  // to clear.
  levels.trackers[0].level = SensorLevel::crit;
  start_levels(levels, run.sensors.size());
  EXPECT_EQ(level_at(levels, 0), SensorLevel::unknown);
  EXPECT_FALSE(levels.limits[1][LimitKind::high]);
}

TEST(RunLevels, LimitsReadAgainKeepTheLevel) {
  CoretempRun run;
  ASSERT_EQ(run.sensors.size(), 5u);
  // 90 C lies between high 84 and crit 100, and from unknown a single reading is enough to set the
  // level.
  const std::vector<Reading> hot(5, Reading{90000, ReadingState::ok});
  advance_levels(run.levels, hot);
  ASSERT_EQ(level_at(run.levels, 0), SensorLevel::high);
  SensorLimits again = run.levels.limits[0];
  set_limits(run.levels, 0, again, run.sensors[0].name, {});
  EXPECT_EQ(level_at(run.levels, 0), SensorLevel::high);
}

// Only an ok reading taken in the sample moves a level; every other leaves it as it was.
TEST(RunLevels, OnlyOkReadingsMoveEachSensorsLevel) {
  CoretempRun run;
  ASSERT_EQ(run.sensors.size(), 5u);
  // Millidegrees, against limits of 84 and 100 C: 50 is below both, 90 above high only, 101 above
  // crit, and 97 is back under crit but still above high.
  const Reading cool{50000, ReadingState::ok}, crit{101000, ReadingState::ok}, high{90000, ReadingState::ok},
      dropped{97000, ReadingState::ok};
  Reading held = crit;
  held.carried = true;
  const std::vector<std::vector<Reading>> samples = {
      {cool, crit, high, cool, crit},
      // Sensor 2 missed one: still high, no second reading yet. Sensor 4's reading was held
      // over, no second reading either, nor are an implausible 127 C and a sleeping one.
      {cool, crit, {no_reading, ReadingState::unavailable}, {127000, ReadingState::implausible}, held},
      {cool, dropped, high, {no_reading, ReadingState::asleep}, {no_reading, ReadingState::stalled}},
  };
  std::vector<std::vector<SensorLevelEvent>> events;
  std::vector<bool> at_crit;
  for (const auto& readings : samples) {
    events.push_back(advance_levels(run.levels, readings));
    at_crit.push_back(any_at_crit(run.levels));
  }
  // Sensors 1, 2 and 4 have changed level by now, but an alarm takes a second fresh ok reading.
  // Sensor 1 gets it in the second sample, sensor 2 only in the third, since the failed read in
  // between neither counts nor starts it over.
  EXPECT_TRUE(events[0].empty()) << "one reading is no alarm";
  ASSERT_EQ(events[1].size(), 1u);
  EXPECT_EQ(events[1][0].sensor, 1u);
  EXPECT_EQ(events[1][0].event, (LevelEvent{LevelEvent::Kind::alarm, SensorLevel::crit, 101, 100}));
  ASSERT_EQ(events[2].size(), 2u);
  EXPECT_EQ(events[2][0].sensor, 1u);
  // The event names the level fallen to, high, but carries the limit that was left, crit's 100,
  // beside the reading of 97.
  EXPECT_EQ(events[2][0].event, (LevelEvent{LevelEvent::Kind::fall_back, SensorLevel::high, 97, 100}));
  EXPECT_EQ(events[2][1].sensor, 2u);
  EXPECT_EQ(events[2][1].event, (LevelEvent{LevelEvent::Kind::alarm, SensorLevel::high, 90, 84}));
  // The last true rests on sensor 4 alone: sensor 1 has fallen back to high, while the crit that
  // sensor 4 reached in the first sample stands through a held and a stalled reading.
  EXPECT_EQ(at_crit, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(level_at(run.levels, 0), SensorLevel::normal);
  EXPECT_EQ(level_at(run.levels, 3), SensorLevel::normal) << "the implausible and the asleep left it";
  EXPECT_EQ(level_at(run.levels, 4), SensorLevel::crit) << "never alarmed: its one reading was held over";
  EXPECT_EQ(level_at(run.levels, 9), SensorLevel::unknown) << "no such sensor";
}

}  // namespace
