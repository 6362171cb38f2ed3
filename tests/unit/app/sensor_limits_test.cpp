/*
 * Follows temperature limits from sysfs files to the ones the program acts on. read_hwmon_limits
 * and read_zone_limits collect the raw numbers, in thousandths of a degree, without judging them.
 * check_limits then turns them into Celsius limits and lists what it refuses, with a reason. The
 * tests check the second stage on values built by hand, the first on small trees, and both
 * together on fixture trees of several drivers. Two text helpers put each result on one line, so a
 * table row can state it whole.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/sensors/sensor_files.h"
#include "app/sensors/sensor_limits.h"
#include "app/sensors/sensor_scan.h"
#include "tests/support/sysfs_tree.h"

namespace {

// "high 84 (hyst 5) crit 100": the kept limits, in kind order.
std::string kept_text(const SensorLimits& limits) {
  std::ostringstream text;
  for (LimitKind kind : limit_kinds) {
    const std::optional<Limit>& limit = limits[kind];
    if (!limit) continue;
    // The position is above 0 once something has been written, so the space goes between limits
    // and never in front.
    if (text.tellp() > 0) text << ' ';
    text << limit_kind_name(kind) << ' ' << limit->celsius;
    if (limit->hysteresis) text << " (hyst " << *limit->hysteresis << ")";
  }
  return text.str();
}

// "temp1_max=0: an upper limit at or below 0 C; …"
std::string rejected_text(const SensorLimits& limits) {
  std::string text;
  for (const RejectedLimit& rejected : limits.rejected) {
    // Shows the raw number as the file holds it, not in degrees. Since the text is compared whole,
    // the order in which values are rejected is tested as well.
    text += (text.empty() ? "" : "; ") + rejected.file + "=" + std::to_string(rejected.raw) + ": " + rejected.reason;
  }
  return text;
}

// Empty optionals stand for files that are absent. The stem matters because the rejections build
// their file names from it, as in "temp1_max".
RawLimits hwmon(std::optional<long> min, std::optional<long> max, std::optional<long> crit,
                std::optional<long> emergency = {}) {
  RawLimits raw;
  raw.stem = "temp1";
  raw.min = min;
  raw.max = max;
  raw.crit = crit;
  raw.emergency = emergency;
  return raw;
}

// The borders are tested from both sides: -273149 is kept and -273150 refused, 149999 is kept and
// 150000 refused, a crit of 40000 is kept and 39999 refused. The floor depends on the kind of
// limit, so 0 is accepted as a low limit but not as an upper one, and 30 C is fine for high but
// not for crit.
TEST(CheckLimits, RejectsEveryBogusValueWithItsReason) {
  struct Case {
    const char* what;
    RawLimits raw;
    // Matters for 127 C: that limit is refused when the sensor itself reads 127, and kept when it
    // reads less or has no reading.
    std::optional<double> reading;
    const char* kept;
    const char* rejected;
  };
  // Works on its own copy and returns it, so a row can set the hysteresis fields, for which
  // hwmon() has no parameter, in the middle of the table.
  const auto with = [](RawLimits raw, auto change) {
    change(raw);
    return raw;
  };
  // Order is checked from the top down, and the more critical limit wins. With max 110, crit 100
  // and emergency 90, crit falls first because it is above emergency; max is then compared with
  // emergency, as crit is gone, and falls for the same reason. The hwmon hysteresis files hold a
  // temperature, not a distance: a max of 80000 with 75000 gives 5. One that belongs to a refused
  // limit is refused with it.
  const Case cases[] = {
      {"a coretemp's", hwmon({}, 84000, 100000), 50, "high 84 crit 100", ""},
      {"nothing", hwmon({}, {}, {}), 50, "", ""},
      {"nvme's 0 K and 0xFFFF K", hwmon(-273150, 65261850, {}), 33, "",
       "temp1_min=-273150: at or below absolute zero; temp1_max=65261850: at or above 150 C"},
      {"just above absolute zero is a value", hwmon(-273149, 80000, {}), 33, "low -273.149 high 80", ""},
      {"150 C", hwmon({}, 149999, 150000), 33, "high 149.999", "temp1_crit=150000: at or above 150 C"},
      {"unset board limits", hwmon(0, 0, 0), 33, "low 0",
       "temp1_max=0: an upper limit at or below 0 C; temp1_crit=0: an upper limit at or below 0 C"},
      {"a negative high", hwmon(31000, -65000, {}), 127, "low 31", "temp1_max=-65000: an upper limit at or below 0 C"},
      {"a crit or emergency below 40 C", hwmon({}, 30000, 39999, 39000), 25, "high 30",
       "temp1_crit=39999: a critical limit below 40 C; temp1_emergency=39000: a critical limit below 40 C"},
      {"crit at 40 C", hwmon({}, 30000, 40000), 25, "high 30 crit 40", ""},
      {"127 C on a sensor reading 127 C", hwmon({}, 127000, 127000), 127, "",
       "temp1_max=127000: 127 C on a sensor reading 127 C: an unset 8-bit register; "
       "temp1_crit=127000: 127 C on a sensor reading 127 C: an unset 8-bit register"},
      {"127 C on a sensor reading less", hwmon({}, {}, 127000), 60, "crit 127", ""},
      {"127 C without a reading", hwmon({}, {}, 127000), {}, "crit 127", ""},
      {"high above crit", hwmon({}, 105000, 100000), 50, "crit 100",
       "temp1_max=105000: out of order: above the crit limit"},
      {"high equal to crit", hwmon({}, 100000, 100000), 50, "high 100 crit 100", ""},
      {"crit above emergency", hwmon({}, 80000, 110000, 105000), 50, "high 80 emergency 105",
       "temp1_crit=110000: out of order: above the emergency limit"},
      {"high above emergency, no crit", hwmon({}, 110000, {}, 105000), 50, "emergency 105",
       "temp1_max=110000: out of order: above the emergency limit"},
      {"low not below high", hwmon(80000, 80000, 100000), 50, "high 80 crit 100",
       "temp1_min=80000: out of order: not below the high limit"},
      {"low above crit, no high", hwmon(101000, {}, 100000), 50, "crit 100",
       "temp1_min=101000: out of order: not below the crit limit"},
      {"a chain out of order twice", hwmon({}, 110000, 100000, 90000), 50, "emergency 90",
       "temp1_crit=100000: out of order: above the emergency limit; "
       "temp1_max=110000: out of order: above the emergency limit"},
      {"hwmon hysteresis is absolute",
       with(hwmon({}, 80000, 100000), [](RawLimits& r) { r.max_hyst = 75000, r.crit_hyst = 95500; }), 50,
       "high 80 (hyst 5) crit 100 (hyst 4.5)", ""},
      {"amdgpu's crit_hyst", with(hwmon({}, {}, 100000), [](RawLimits& r) { r.crit_hyst = -273150; }), 50,
       "crit 100", "temp1_crit_hyst=-273150: at or below absolute zero"},
      {"a hysteresis at its limit", with(hwmon({}, 80000, {}), [](RawLimits& r) { r.max_hyst = 80000; }), 50,
       "high 80", "temp1_max_hyst=80000: a hysteresis at or above its own limit"},
      {"a hysteresis above its limit", with(hwmon({}, 80000, {}), [](RawLimits& r) { r.max_hyst = 85000; }), 50,
       "high 80", "temp1_max_hyst=85000: a hysteresis at or above its own limit"},
      {"the hysteresis of a rejected limit",
       with(hwmon({}, 0, {}), [](RawLimits& r) { r.max_hyst = 0; }), 50, "",
       "temp1_max=0: an upper limit at or below 0 C; temp1_max_hyst=0: its limit is rejected"},
  };
  for (const Case& c : cases) {
    const SensorLimits limits = check_limits(c.raw, c.reading);
    EXPECT_EQ(kept_text(limits), c.kept) << c.what;
    EXPECT_EQ(rejected_text(limits), c.rejected) << c.what;
  }
}

// Sets no stem: trip points name their files by their own index, as in "trip_point_0_temp".
RawLimits zone(std::vector<RawTrip> trips) {
  RawLimits raw;
  raw.trips = std::move(trips);
  return raw;
}

// Passive and hot trips both feed the high limit and critical trips feed crit, with the lowest of
// each group taken. Active trips are left out without being listed as rejected.
TEST(CheckLimits, MapsTripPointsToHighAndCrit) {
  struct Case {
    const char* what;
    RawLimits raw;
    const char* kept;
    const char* rejected;
  };
  // Hot 90, passive 85 and hot 95 give high 85. Bad values are dropped before the lowest is
  // picked: of the critical trips at 20 and 98, 20 is refused as below 40 C, and 98 counts. The
  // hysteresis is a distance here, so 3000 gives 3, and -1000 would put the return point above the
  // limit. A distance of 0 is simply left out, without a rejection.
  const Case cases[] = {
      {"acpitz", zone({{0, "critical", 100000, 0}, {1, "passive", 80000, 0}, {2, "active0", 70000, 0},
                       {3, "active1", 60000, 0}}),
       "high 80 crit 100", ""},
      {"the lowest of passive and hot", zone({{0, "hot", 90000, {}}, {1, "passive", 85000, {}}, {2, "hot", 95000, {}}}),
       "high 85", ""},
      {"the lowest critical", zone({{0, "critical", 105000, {}}, {1, "critical", 100000, {}}}), "crit 100", ""},
      {"active trips only", zone({{0, "active0", 50000, {}}, {1, "active1", 40000, {}}}), "", ""},
      {"a trip without a temperature", zone({{0, "critical", {}, {}}}), "", ""},
      {"zone hysteresis is relative", zone({{0, "passive", 80000, 3000}, {1, "critical", 100000, 0}}),
       "high 80 (hyst 3) crit 100", ""},
      {"a negative zone hysteresis", zone({{0, "passive", 80000, -1000}}), "high 80",
       "trip_point_0_hyst=-1000: a hysteresis at or above its own limit"},
      {"THERMAL_TEMP_INVALID trips beside a valid one",
       zone({{0, "passive", -274000, 0}, {1, "passive", 95000, 0}}), "high 95",
       "trip_point_0_temp=-274000: at or below absolute zero"},
      {"a disabled trip (0)", zone({{0, "passive", 0, 0}, {1, "critical", 0, 0}}), "",
       "trip_point_0_temp=0: an upper limit at or below 0 C; trip_point_1_temp=0: an upper limit at or below 0 C"},
      {"an invalid trip is not the lowest", zone({{0, "critical", 20000, {}}, {1, "critical", 98000, {}}}),
       "crit 98", "trip_point_0_temp=20000: a critical limit below 40 C"},
  };
  for (const Case& c : cases) {
    // No row has a trip at 127 C, so the fixed reading of 40 does not decide any result.
    const SensorLimits limits = check_limits(c.raw, 40);
    EXPECT_EQ(kept_text(limits), c.kept) << c.what;
    EXPECT_EQ(rejected_text(limits), c.rejected) << c.what;
  }
}

// Whether a flag is kept depends on both chip and flag: the it8665 loses "alarm" but keeps
// "fault". The second member of a kept alarm is true for crit_alarm and false for the other flags
// here.
TEST(CheckLimits, KeepsOnlyTheAlarmFlagsAChipSetsTruthfully) {
  struct Case {
    const char* chip;
    std::vector<std::string> flags;
    std::vector<KernelAlarm> expected;
  };
  const Case cases[] = {
      {"coretemp", {"crit_alarm"}, {{"crit_alarm", true}}},
      {"coretemp", {"max_alarm"}, {{"max_alarm", false}}},
      {"nvme", {"alarm"}, {{"alarm", false}}},
      {"nct6798", {"alarm", "max_alarm"}, {}},
      {"nct7802", {"alarm"}, {}},
      {"it8665", {"alarm"}, {}},
      {"it8665", {"fault"}, {{"fault", false}}},
      {"k10temp", {}, {}},
  };
  for (const Case& c : cases) {
    // These limits pass all the checks, so the rows differ in chip and flags alone.
    RawLimits raw = hwmon({}, 80000, 100000);
    raw.chip = c.chip;
    raw.flags_set = c.flags;
    EXPECT_EQ(check_limits(raw, 50).kernel_alarms, c.expected) << c.chip;
  }
}

TEST(HasLimitAbove, SaysWhetherAKeptLimitLiesAboveTheReading) {
  RawLimits raw = hwmon({}, 115000, 127000);
  // The reading of 113 keeps the 127 C limit from being taken for an unset register; with a
  // reading of 127 it would be refused.
  const SensorLimits limits = check_limits(raw, 113);
  EXPECT_TRUE(has_limit_above(limits, 113));
  // High at 115 has been passed by now, so this answer rests on crit at 127 alone.
  EXPECT_TRUE(has_limit_above(limits, 126.9));
  // A limit equal to the reading is not above it.
  EXPECT_FALSE(has_limit_above(limits, 127));
  // Rejected values are no limits: an unset board's 0 or a sentinel says nothing.
  EXPECT_FALSE(has_limit_above(check_limits(hwmon({}, 65261850, 0), 113), 113));
  EXPECT_FALSE(has_limit_above(SensorLimits{}, -40));
}

TEST(ReadLimits, ReadsAnInputsSiblingsAndToleratesBrokenFiles) {
  SysfsTree tree;
  tree.write("class/hwmon/hwmon0/name", "nvme\n");
  tree.write("class/hwmon/hwmon0/temp2_input", "40000\n");
  tree.write("class/hwmon/hwmon0/temp2_max", "81850\n");
  // Each sibling from here to temp2_max_hyst fails in its own way: no digits, no content, a FIFO,
  // a directory, a failing read. Each must leave its own field empty and not disturb the others.
  tree.write("class/hwmon/hwmon0/temp2_crit", "garbage\n");
  tree.write("class/hwmon/hwmon0/temp2_min", "");
  tree.make_fifo("class/hwmon/hwmon0/temp2_emergency");  // would block a reader that waits
  tree.make_directory("class/hwmon/hwmon0/temp2_lcrit");
  // A read that fails with EIO, as an NVMe min/max can.
  std::filesystem::create_symlink("/proc/self/mem", tree.path("class/hwmon/hwmon0/temp2_max_hyst"));
  tree.write("class/hwmon/hwmon0/temp2_crit_hyst", "-273150\n");
  tree.write("class/hwmon/hwmon0/temp2_alarm", "1\n");
  tree.write("class/hwmon/hwmon0/temp2_crit_alarm", "0\n");
  tree.write("class/hwmon/hwmon0/temp2_fault", "x\n");
  // Another input's files are not this one's.
  tree.write("class/hwmon/hwmon0/temp1_crit", "84850\n");

  // The input's file name gives the stem "temp2", and its siblings are looked up by that stem.
  // That is why the valid temp1_crit next to them does not fill the crit field.
  const RawLimits raw = read_hwmon_limits(tree.path("class/hwmon/hwmon0/temp2_input"));
  EXPECT_EQ(raw.stem, "temp2");
  EXPECT_EQ(raw.chip, "nvme");
  EXPECT_EQ(raw.max, 81850);
  EXPECT_EQ(raw.crit, std::nullopt);
  EXPECT_EQ(raw.min, std::nullopt);
  EXPECT_EQ(raw.emergency, std::nullopt);
  EXPECT_EQ(raw.lcrit, std::nullopt);
  EXPECT_EQ(raw.max_hyst, std::nullopt);
  // Absolute zero comes through unchanged, because refusing it is the task of check_limits.
  EXPECT_EQ(raw.crit_hyst, -273150);
  // Flags are listed without the stem. A file holding 0 or something that is not a number does not
  // count as set.
  EXPECT_EQ(raw.flags_set, std::vector<std::string>{"alarm"});
  EXPECT_TRUE(raw.trips.empty());
}

// The name can lie on either side of the device directory: one level above the input for hwmon0,
// and in the device directory beside the input for hwmon1.
TEST(ReadLimits, FindsTheChipNameOfInputsKeptInTheDeviceDirectory) {
  SysfsTree tree;
  tree.write("class/hwmon/hwmon0/name", "thinkpad\n");
  tree.write("class/hwmon/hwmon0/device/temp1_input", "40000\n");
  tree.write("class/hwmon/hwmon1/device/name", "coretemp\n");
  tree.write("class/hwmon/hwmon1/temp1_input", "40000\n");
  EXPECT_EQ(read_hwmon_limits(tree.path("class/hwmon/hwmon0/device/temp1_input")).chip, "thinkpad");
  EXPECT_EQ(read_hwmon_limits(tree.path("class/hwmon/hwmon1/temp1_input")).chip, "coretemp");
}

TEST(ReadLimits, ReadsAZonesTripPointsInOrder) {
  SysfsTree tree;
  const std::string zone = "class/thermal/thermal_zone0";
  tree.write(zone + "/temp", "45000\n");
  tree.write(zone + "/trip_point_0_type", "critical\n");
  tree.write(zone + "/trip_point_0_temp", "105000\n");
  tree.write(zone + "/trip_point_0_hyst", "0\n");
  // The trip stays in the list with an empty temperature, so a missing value does not end the
  // search.
  tree.write(zone + "/trip_point_1_type", "passive\n");  // a trip whose temperature is missing
  tree.write(zone + "/trip_point_2_type", "hot\n");
  tree.write(zone + "/trip_point_2_temp", "-274000\n");
  // Trips are read by counting up from 0, and there is no trip point 3, so the search ends before
  // this one.
  tree.write(zone + "/trip_point_4_type", "passive\n");  // past a gap: not a trip point
  tree.write(zone + "/trip_point_4_temp", "90000\n");

  const RawLimits raw = read_zone_limits(tree.path(zone));
  // Stops the test on a wrong count, since the checks below index into the list.
  ASSERT_EQ(raw.trips.size(), 3u);
  EXPECT_EQ(raw.trips[0].type, "critical");
  EXPECT_EQ(raw.trips[0].temp, 105000);
  EXPECT_EQ(raw.trips[0].hyst, 0);
  EXPECT_EQ(raw.trips[1].type, "passive");
  EXPECT_EQ(raw.trips[1].temp, std::nullopt);
  // The index is kept with the trip because a rejection later needs it for the file name.
  EXPECT_EQ(raw.trips[2].index, 2);
  EXPECT_EQ(raw.trips[2].temp, -274000);
  EXPECT_EQ(raw.trips[2].hyst, std::nullopt);
  // A zone that does not exist gives an empty list, not an error.
  EXPECT_TRUE(read_zone_limits(tree.path("class/thermal/missing")).trips.empty());
}

// Each real driver's limits, read from its fixture tree and checked with its own reading.
TEST(FixtureLimits, AreKeptOrRejectedAsTheDriversDeserve) {
  struct Row {
    // The first word names a tree below the limits fixtures. The second names an input file for
    // hwmon or a zone directory for a thermal zone.
    const char* sensor;  // "tree file"
    const char* kept;
    const char* rejected;
  };
  // Two empty columns mean that a sensor offered nothing to judge, as with the third input of
  // k10temp; a refused value would be listed. The iwlwifi zone is the opposite: its eight trips
  // all hold -274000, so eight rejections are listed and no limit remains.
  const Row rows[] = {
      {"coretemp temp1_input", "high 84 crit 100", ""},
      {"coretemp temp5_input", "high 84 crit 100", ""},
      {"k10temp temp1_input", "high 70", ""},
      {"k10temp temp3_input", "", ""},
      {"nvme temp1_input", "high 81.85 crit 84.85", "temp1_min=-273150: at or below absolute zero"},
      {"nvme temp2_input", "",
       "temp2_min=-273150: at or below absolute zero; temp2_max=65261850: at or above 150 C"},
      {"amdgpu temp1_input", "crit 100 emergency 105", "temp1_crit_hyst=-273150: at or below absolute zero"},
      {"amdgpu temp2_input", "crit 110 emergency 115", "temp2_crit_hyst=-273150: at or below absolute zero"},
      {"nct6798 temp1_input", "",
       "temp1_max=0: an upper limit at or below 0 C; temp1_max_hyst=0: its limit is rejected; "
       "temp1_crit=0: an upper limit at or below 0 C"},
      {"nct6798 temp7_input", "", ""},
      {"acpitz thermal_zone0", "high 80 crit 100", ""},
      {"iwlwifi thermal_zone0", "",
       "trip_point_0_temp=-274000: at or below absolute zero; trip_point_1_temp=-274000: at or below absolute zero; "
       "trip_point_2_temp=-274000: at or below absolute zero; trip_point_3_temp=-274000: at or below absolute zero; "
       "trip_point_4_temp=-274000: at or below absolute zero; trip_point_5_temp=-274000: at or below absolute zero; "
       "trip_point_6_temp=-274000: at or below absolute zero; trip_point_7_temp=-274000: at or below absolute zero"},
      {"it8665 temp1_input", "low -89", "temp1_max=-20000: an upper limit at or below 0 C"},
      {"it8665 temp2_input", "low 31", "temp2_max=-65000: an upper limit at or below 0 C"},
      {"it8665 temp5_input", "low -6", "temp5_max=-16000: an upper limit at or below 0 C"},
  };
  for (const Row& row : rows) {
    std::istringstream words(row.sensor);
    std::string tree, file;
    words >> tree >> file;
    const std::vector<SensorRecord> records = scan_sensor_tree(fixture_tree("limits/" + tree));
    // An hwmon record is recognised by its input file and a zone by its directory, because the
    // path of a zone ends in "temp" whatever its number. The first match is used.
    const auto record = std::find_if(records.begin(), records.end(), [&](const SensorRecord& r) {
      return last_component(r.path) == file || last_component(r.dir) == file;
    });
    // The iterator is dereferenced next, so a sensor that was not found must end the test here;
    // the rows after it are then not checked.
    ASSERT_NE(record, records.end()) << row.sensor;
    // The readers take different arguments: the hwmon one starts from the input file and derives
    // its siblings, the zone one needs the directory that holds the trip points.
    const RawLimits raw = record->source == SensorSource::hwmon ? read_hwmon_limits(record->path)
                                                                : read_zone_limits(record->dir);
    // Uses the sensor's own value from the same tree, as the rule for 127 C compares the limit
    // with it. A failed read gives an empty optional, which check_limits accepts.
    const SensorLimits limits = check_limits(raw, read_sensor_celsius(record->path));
    EXPECT_EQ(kept_text(limits), row.kept) << row.sensor;
    EXPECT_EQ(rejected_text(limits), row.rejected) << row.sensor;
  }
}

}  // namespace
