#include <gtest/gtest.h>

#include <vector>

#include "app/monitor/run_levels.h"
#include "app/sensors/sensor_discovery.h"
#include "tests/support/sysfs_tree.h"

namespace {

// coretemp: max 84, crit 100 on each of its five inputs.
std::vector<SensorRecord> coretemp_sensors(const SysfsTree& tree) { return discover_sensors(tree.root()); }

TEST(RunLevels, LimitsFromTheFilesWithTheUsersOverridesByShownName) {
  SysfsTree tree(fixture_tree("limits/coretemp"));
  const std::vector<SensorRecord> sensors = coretemp_sensors(tree);
  ASSERT_EQ(sensors.size(), 5u);
  RunLevels levels;
  start_levels(levels, sensors, {{"Core [01]", 70.0, std::nullopt}, {"Core 1", std::nullopt, 90.0}});
  ASSERT_EQ(levels.limits.size(), 5u);
  EXPECT_EQ(levels.trackers.size(), 5u);
  const struct {
    size_t sensor;
    double high, crit;
  } expected[] = {{0, 84, 100}, {1, 70, 100}, {2, 70, 90}, {3, 84, 100}};
  for (const auto& e : expected) {
    EXPECT_EQ(levels.limits[e.sensor][LimitKind::high]->celsius, e.high) << sensors[e.sensor].name;
    EXPECT_EQ(levels.limits[e.sensor][LimitKind::crit]->celsius, e.crit) << sensors[e.sensor].name;
  }
  // A new discovery starts the levels again.
  levels.trackers[0].level = SensorLevel::crit;
  start_levels(levels, sensors, {});
  EXPECT_EQ(level_at(levels, 0), SensorLevel::unknown);
  EXPECT_EQ(levels.limits[1][LimitKind::high]->celsius, 84);
}

TEST(RunLevels, ReadingsMoveEachSensorsLevelAndAFailedReadLeavesIt) {
  SysfsTree tree(fixture_tree("limits/coretemp"));
  RunLevels levels;
  start_levels(levels, coretemp_sensors(tree), {});
  const std::vector<std::vector<Millidegrees>> samples = {
      {50000, 101000, 90000, 50000, 50000},
      {50000, 101000, no_reading, 50000, 50000},  // sensor 2 missed one: still high, no second reading yet
      {50000, 97000, 90000, 50000, 50000},
  };
  std::vector<std::vector<SensorLevelEvent>> events;
  std::vector<bool> at_crit;
  for (const auto& readings : samples) {
    events.push_back(advance_levels(levels, readings));
    at_crit.push_back(any_at_crit(levels));
  }
  EXPECT_TRUE(events[0].empty()) << "one reading is no alarm";
  ASSERT_EQ(events[1].size(), 1u);
  EXPECT_EQ(events[1][0].sensor, 1u);
  EXPECT_EQ(events[1][0].event, (LevelEvent{LevelEvent::Kind::alarm, SensorLevel::crit, 101, 100}));
  ASSERT_EQ(events[2].size(), 2u);
  EXPECT_EQ(events[2][0].sensor, 1u);
  EXPECT_EQ(events[2][0].event, (LevelEvent{LevelEvent::Kind::fall_back, SensorLevel::high, 97, 100}));
  EXPECT_EQ(events[2][1].sensor, 2u);
  EXPECT_EQ(events[2][1].event, (LevelEvent{LevelEvent::Kind::alarm, SensorLevel::high, 90, 84}));
  EXPECT_EQ(at_crit, (std::vector<bool>{true, true, false}));
  EXPECT_EQ(level_at(levels, 0), SensorLevel::normal);
  EXPECT_EQ(level_at(levels, 9), SensorLevel::unknown) << "no such sensor";
}

}  // namespace
