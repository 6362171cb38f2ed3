/*
 * Checks how a sysfs-like tree becomes a list of sensors: which files count, in what order, under
 * what names and with what first reading. Most tests build a small tree or take a fixture, pass it
 * through the discover helper and compare the result with a written-out list. Tests that could
 * block on a FIFO, or that must give up root, do the work in a child process and report through
 * its exit status.
 */
#include <gtest/gtest.h>

#include <pwd.h>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "app/sensors/sensor_discovery.h"
#include "app/sensors/sensor_scan.h"
#include "tests/support/sysfs_tree.h"

namespace {

// Paths are kept relative to the root, so the same expected values hold wherever a tree lies. The
// defaulted comparison covers all three members, and the reading must match exactly.
struct Found {
  std::string name;
  std::string path;  // below the root
  double reading;
  friend bool operator==(const Found&, const Found&) = default;
};

// GoogleTest prints values with this operator when a comparison fails; without it a mismatch would
// show raw bytes.
std::ostream& operator<<(std::ostream& os, const Found& f) {
  return os << "{'" << f.name << "', " << f.path << ", " << f.reading << "}";
}

std::vector<Found> discover(const std::string& root) {
  std::vector<Found> found;
  for (const SensorRecord& sensor : discover_sensors(root)) {
    // substr throws if its start lies past the end of the string. The min turns a path shorter
    // than the root into an empty one, which then fails the comparison instead of ending the test
    // with an exception.
    found.push_back({sensor.name, sensor.path.substr(std::min(sensor.path.size(), root.size())), sensor.first_reading});
  }
  return found;
}

// A zone's name file is found by replacing the last path component with "type". An hwmon label
// keeps its number, so temp10_input leads to temp10_label.
TEST(NamePaths, ThermalTypeAndHwmonLabel) {
  EXPECT_EQ(thermal_name_path("/sys/class/thermal/thermal_zone0/temp"), "/sys/class/thermal/thermal_zone0/type");
  struct Case {
    const char* input;
    const char* label;
  };
  const Case cases[] = {
      {"/sys/class/hwmon/hwmon1/temp2_input", "/sys/class/hwmon/hwmon1/temp2_label"},
      {"/sys/class/hwmon/hwmon1/temp10_input", "/sys/class/hwmon/hwmon1/temp10_label"},
      // Only the last component changes, and only its first "_input".
      {"/x_input/hwmon_input1/temp1_input_input", "/x_input/hwmon_input1/temp1_label_input"},
  };
  for (const Case& c : cases) EXPECT_EQ(hwmon_label_path(c.input), c.label);
}

// Thermal zones come first in glob order (thermal_zone10 before thermal_zone2), files
// without a leading integer, empty files and directories are skipped, names fall back
// or keep their odd bytes, and several inputs may share a name.
TEST(DiscoverSensors, AssortedTree) {
  // Files hold thousandths of a degree, so 3892313987 becomes 3892313.987 and "12abc" becomes
  // 0.012. Values no sensor could have, such as 65261.85, are kept: discovery does not judge them.
  // The long label is cut to 95 bytes.
  const std::vector<Found> expected = {
      {"acpitz", "/class/thermal/thermal_zone0/temp", 45.0},
      {"thermal_zone", "/class/thermal/thermal_zone10/temp", 50.0},  // empty type file
      {"nvme\r ", "/class/thermal/thermal_zone6/temp", -273.15},
      {"thermal_zone", "/class/thermal/thermal_zone9/temp", 65261.85},  // no type file
      {"Package id 0", "/class/hwmon/hwmon0/temp1_input", 3892313.987},
      {"hwmon", "/class/hwmon/hwmon0/temp2_input", 41.0},
      {"hwmon", "/class/hwmon/hwmon0/temp3_input", 42.0},
      {std::string(95, 'L'), "/class/hwmon/hwmon1/temp1_input", 0.012},  // "12abc"
      {"two", "/class/hwmon/hwmon1/temp3_input", 38.5},
  };
  EXPECT_EQ(discover(fixture_tree("assorted")), expected);
}

// Covers both a root without a class directory and a root that does not exist; neither is an
// error.
TEST(DiscoverSensors, MissingTreesGiveNothing) {
  SysfsTree tree;
  EXPECT_TRUE(discover(tree.root()).empty());
  EXPECT_TRUE(discover(tree.path("no/such/root")).empty());
}

// Forty sensors exist and 32 are kept. The 20 thermal zones take their places first, which leaves
// 12 for hwmon.
TEST(DiscoverSensors, FortySensorsKeepThirtyTwoThermalFirst) {
  SysfsTree tree;
  std::vector<std::string> thermal, hwmon;
  for (int i = 0; i < 20; ++i) {
    thermal.push_back("/class/thermal/thermal_zone" + std::to_string(i) + "/temp");
    tree.write(thermal.back().substr(1), std::to_string(30000 + i) + "\n");
    // The remainder spreads the inputs over three chips: hwmon0 and hwmon1 get seven each and
    // hwmon2 gets six.
    hwmon.push_back("/class/hwmon/hwmon" + std::to_string(i % 3) + "/temp" + std::to_string(i) + "_input");
    tree.write(hwmon.back().substr(1), std::to_string(50000 + i) + "\n");
  }
  // Expected order is by path text, not by number: temp10_input sorts before temp1_input because
  // '0' comes before '_'.
  std::sort(thermal.begin(), thermal.end());
  std::sort(hwmon.begin(), hwmon.end());
  std::vector<std::string> expected = thermal;
  // Twelve places hold the seven inputs of hwmon0 and the first five of hwmon1. The last two of
  // hwmon1 and the whole of hwmon2 are left out.
  expected.insert(expected.end(), hwmon.begin(), hwmon.begin() + 12);

  std::vector<std::string> paths;
  for (const Found& f : discover(tree.root())) paths.push_back(f.path);
  EXPECT_EQ(paths, expected);
}

TEST(DiscoverSensors, LongPathIsCut) {
  SysfsTree tree;
  std::string deep_root = "deep";
  while (tree.path(deep_root).size() < 560) deep_root += "/" + std::string(50, 'd');
  tree.write(deep_root + "/class/thermal/thermal_zone0/temp", "41000\n");
  const std::vector<SensorRecord> sensors = discover_sensors(tree.path(deep_root), {}, 1);
  ASSERT_EQ(sensors.size(), 1u);
  // The root alone has at least 560 characters, so the stored path is cut to 511. The reading
  // still works, which means the file was opened by its full path and not by the stored one.
  EXPECT_EQ(sensors[0].path.size(), size_t(511));
  EXPECT_EQ(sensors[0].first_reading, 41.0);
}

// The two FIFOs test different steps: one in place of a reading drops the sensor, and one in place
// of a name leads to the fallback name. If either blocks, the time limit on the child turns the
// hang into a failure.
TEST(DiscoverSensors, FifoInTheTreeDoesNotHang) {
  SysfsTree tree;
  tree.make_fifo("class/thermal/thermal_zone0/temp");
  tree.write("class/thermal/thermal_zone1/temp", "47000\n");
  tree.make_fifo("class/thermal/thermal_zone1/type");
  const auto run = [&] {
    const std::vector<Found> found = discover(tree.root());
    return found == std::vector<Found>{{"thermal_zone", "/class/thermal/thermal_zone1/temp", 47.0}} ? 0 : 1;
  };
  EXPECT_EQ(exit_status_in_child(run, std::chrono::seconds(5)), 0);
}

// An unreadable value costs the sensor its place in the list, while an unreadable name costs only
// the name: zone 1 stays, as "thermal_zone".
TEST(DiscoverSensors, UnreadableSensorIsSkipped) {
  SysfsTree tree;
  tree.write("class/thermal/thermal_zone0/temp", "45000\n");
  tree.write("class/thermal/thermal_zone0/type", "hidden\n");
  tree.write("class/thermal/thermal_zone1/temp", "46000\n");
  tree.write("class/thermal/thermal_zone1/type", "hidden name\n");
  chmod(tree.path("class/thermal/thermal_zone0/temp").c_str(), 0);
  chmod(tree.path("class/thermal/thermal_zone1/type").c_str(), 0);
  const passwd* nobody = getpwnam("nobody");
  if (geteuid() == 0 && !nobody) GTEST_SKIP() << "running as root and there is no user 'nobody' to drop to";
  // Runs in the child, so giving up root there leaves the test process as it was. Exit status 2
  // means that the switch of user failed, 1 that the list was wrong.
  const auto run = [&] {
    // Root reads any file whatever its mode; drop to an ordinary user first.
    if (geteuid() == 0 && setresuid(nobody->pw_uid, nobody->pw_uid, nobody->pw_uid) != 0) return 2;
    const std::vector<Found> found = discover(tree.root());
    return found == std::vector<Found>{{"thermal_zone", "/class/thermal/thermal_zone1/temp", 46.0}} ? 0 : 1;
  };
  EXPECT_EQ(exit_status_in_child(run, std::chrono::seconds(5)), 0);
}

TEST(DiscoverSensors, RealCaptures) {
  struct Case {
    const char* capture;
    size_t count;
    std::vector<Found> some;  // in the order found, others may sit between them
  };
  const Case cases[] = {
      {"node_exporter",
       16,
       {{"cpu-thermal", "/class/thermal/thermal_zone0/temp", 12.376},
        {"Physical id 0", "/class/hwmon/hwmon0/temp1_input", 55.0},
        {"hwmon", "/class/hwmon/hwmon10/temp1_input", 57.0},
        {"foosensor", "/class/hwmon/hwmon4/temp1_input", 55.0},
        {"foosensor", "/class/hwmon/hwmon4/temp2_input", 54.0},
        {"hwmon", "/class/hwmon/hwmon9/temp1_input", 56.0}}},
      // Its hwmon inputs sit in hwmon0/device/ (hwmon0 has none of its own), seven of
      // them empty.
      {"udev-thinkpad-2011",
       11,
       {{"acpitz", "/class/thermal/thermal_zone0/temp", 46.0},
        {"acpitz", "/class/thermal/thermal_zone1/temp", 47.0},
        {"hwmon", "/class/hwmon/hwmon0/device/temp10_input", 49.0},
        {"hwmon", "/class/hwmon/hwmon0/device/temp1_input", 46.0},
        {"hwmon", "/class/hwmon/hwmon0/device/temp9_input", 35.0}}},
      {"telegraf-temp",
       8,
       {{"Composite", "/class/hwmon/hwmon0/temp1_input", 32.85},
        {"Tctl", "/class/hwmon/hwmon2/temp1_input", 31.875},
        {"Tccd1", "/class/hwmon/hwmon2/temp3_input", 30.75}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.capture);
    const std::vector<Found> found = discover(fixture_tree(c.capture));
    EXPECT_EQ(found.size(), c.count);
    // Each search starts where the last one ended, so an entry that exists but comes too early is
    // not found. After one miss the position stays at the end, and the later entries of that
    // capture fail as well.
    auto at = found.begin();
    for (const Found& want : c.some) {
      at = std::find(at, found.end(), want);
      EXPECT_NE(at, found.end()) << "missing or out of order: " << want;
    }
  }
}

}  // namespace
