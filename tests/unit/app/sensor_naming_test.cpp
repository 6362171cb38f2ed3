/*
 * Checks how temperature sensors found in a sysfs-style tree are sorted, named, hidden and cut to
 * the number of slots. The first tests call the building blocks directly: the two orderings, chip
 * titles, name repair, glob hiding and the mirror rule. The rest run discover_sensors over a
 * fixture or generated tree. The table-driven cases go through shown, which reduces each record to
 * a name and a path, and compare whole lists, so a wrong order fails just as a wrong name does.
 * Expected lists for hiding are derived from the full lists, which keeps the two in step.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/sensors/mirror_rule.h"
#include "app/sensors/natural_order.h"
#include "app/sensors/sensor_discovery.h"
#include "app/sensors/sensor_naming.h"
#include "app/sensors/sensor_scan.h"
#include "tests/support/sysfs_tree.h"

// Discovery on real machines: the device-directory layout, thermal-zone mirrors, the
// distinct names and their order, and hiding by name.
namespace {

struct Shown {
  std::string name;
  std::string path;  // below the tree's root
  // Compares name and path together, so a right name on the wrong input still fails. Vector
  // comparison in EXPECT_EQ relies on this operator.
  friend bool operator==(const Shown&, const Shown&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print list elements when a
// comparison fails, so it has to stay in the same namespace as Shown.
std::ostream& operator<<(std::ostream& os, const Shown& s) { return os << "{\"" << s.name << "\", " << s.path << "}"; }

// Runs discovery and keeps the order it returns. Cutting root.size() characters off each path
// assumes that every path starts with the root exactly as fixture_tree spelled it; what remains
// begins with a slash, as in "/class/hwmon/hwmon0/temp1_input", so the tables do not depend on
// where the fixtures live.
std::vector<Shown> shown(const std::string& tree, const SensorChoice& choice, int capacity = max_sensors) {
  const std::string root = fixture_tree(tree);
  std::vector<Shown> found;
  for (const SensorRecord& sensor : discover_sensors(root, choice, capacity)) {
    found.push_back({sensor.name, sensor.path.substr(root.size())});
  }
  return found;
}

std::vector<std::string> names_of(const std::vector<Shown>& found) {
  std::vector<std::string> names;
  for (const Shown& s : found) names.push_back(s.name);
  return names;
}

// Value-initialised on purpose: cases using it pin down what a caller gets without choosing
// anything, namely bare labels, glob order and mirrors kept.
const SensorChoice plain{};
const SensorChoice distinct{true, {}};

// The patterns are matched against the names that the chosen mode produces, so the same sensor
// needs "Sensor ?" with false and "nvme Sensor ?" with true.
SensorChoice hiding(bool distinct_names, std::vector<std::string> patterns) { return {distinct_names, patterns}; }

// [SECTION] The pieces

TEST(NaturalOrder, NumbersCompareByValue) {
  struct Case {
    const char* less;
    const char* more;
  };
  const Case cases[] = {
      {"temp2", "temp10"},     {"hwmon2", "hwmon10"},     {"thermal_zone9", "thermal_zone10"},
      {"Core 2", "Core 10"},   {"a", "b"},                {"temp1", "temp1_x"},
      {"x07", "x7"},  // equal by value: plain byte order keeps the order total
      {"/sys/devices/pci0000:00/0000:00:01.1", "/sys/devices/pci0000:00/0000:00:18.3"},
      {"/sys/devices/pci0000:00", "/sys/devices/platform"},
  };
  // Each pair is tried both ways round. Checking one direction alone would accept a comparison
  // that answers true for everything, which breaks the strict ordering that sorting needs.
  for (const Case& c : cases) {
    EXPECT_TRUE(natural_less(c.less, c.more)) << c.less << " < " << c.more;
    EXPECT_FALSE(natural_less(c.more, c.less)) << c.more << " < " << c.less;
  }
  // An element must not be less than itself; std::sort has undefined behaviour with a comparison
  // that says otherwise.
  EXPECT_FALSE(natural_less("temp3", "temp3"));
}

// Decimal reading goes wrong at the step from 09 to 0a: it would see 9 against 0 followed by a
// letter and put 0a first. Read as hex, the values are 9 and 10. The 1f.3 and 1F.4 pair must count
// as equal up to the function number, since in byte order 'F' comes before 'f' and would reverse
// them.
TEST(DevicePathOrder, PciAddressesReadAsHex) {
  struct Case {
    const char* less;
    const char* more;
  };
  const Case cases[] = {
      {"/sys/devices/pci0000:00/0000:00:09.0", "/sys/devices/pci0000:00/0000:00:0a.0"},
      {"/sys/devices/pci0000:00/0000:00:0a.0", "/sys/devices/pci0000:00/0000:00:12.0"},
      {"/sys/devices/pci0000:00/0000:00:01.1/0000:09:00.0", "/sys/devices/pci0000:00/0000:00:01.1/0000:0a:00.0"},
      {"/sys/devices/pci0000:40/0000:40:01.1", "/sys/devices/pci0000:c0/0000:c0:01.1"},
      {"/sys/devices/pci0000:00/0000:00:1f.3", "/sys/devices/pci0000:00/0000:00:1F.4"},  // either case
      // Other numbers stay decimal.
      {"/sys/devices/platform/coretemp.2", "/sys/devices/platform/coretemp.10"},
      {"/sys/devices/platform/nct6775.656", "/sys/devices/platform/nct6775.2592"},
      {"/sys/devices/pci0000:00/0000:00:18.3", "/sys/devices/platform/coretemp.0"},
      {"/sys/devices/pci0000:00", "/sys/devices/pci0000:00/0000:00:18.3"},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(device_path_less(c.less, c.more)) << c.less << " < " << c.more;
    EXPECT_FALSE(device_path_less(c.more, c.less)) << c.more << " < " << c.less;
  }
}

// Chips come in the order of their devices, whatever their hwmon numbers.
TEST(DevicePathOrder, OrdersTheChips) {
  const std::string pci = "/sys/devices/pci0000:00/0000:00:";
  std::vector<SensorRecord> records;
  // The functions are listed in descending order, so hwmon0 gets 12.0, hwmon1 gets 0a.0 and hwmon2
  // gets 09.0. Sorting by hwmon number would leave them as they are, and the check below would
  // fail.
  for (const char* function : {"12.0", "0a.0", "09.0"}) {
    SensorRecord input;
    input.source = SensorSource::hwmon;
    // The size is read before the push below, which numbers the directories 0, 1 and 2.
    input.dir = "/sys/class/hwmon/hwmon" + std::to_string(records.size());
    input.stem = "temp1";
    input.device = pci + function;
    records.push_back(input);
  }
  sort_in_natural_order(records);
  std::vector<std::string> devices;
  for (const SensorRecord& record : records) devices.push_back(record.device.substr(pci.size()));
  EXPECT_EQ(devices, (std::vector<std::string>{"09.0", "0a.0", "12.0"}));
}

// The result is parallel to the input: titles[i] belongs to devices[i], and the same device listed
// twice gets the same title. A chip gets a suffix only if its devices differ in something lasting.
// In these cases a single digit joins a chip name ending in a letter directly (coretemp0), while a
// longer part (nvme-10) or a chip name ending in a digit (nct6798-1) takes a dash, so the two
// numbers cannot run together.
TEST(ChipTitles, KeepThePartOfEachDeviceThatDiffersAndStaysPut) {
  struct Case {
    const char* what;
    const char* chip;
    std::vector<std::string> devices;
    std::vector<std::string> titles;
  };
  const std::string pci = "/sys/devices/pci0000:00/0000:00:01.1/";
  const Case cases[] = {
      // The controller numbers are the kernel's probe order; the PCI functions stay.
      {"nvme controllers", "nvme", {pci + "0000:01:00.0/nvme/nvme0", pci + "0000:04:00.0/nvme/nvme1"},
       {"nvme-01", "nvme-04"}},
      {"nvme controllers numbered the other way", "nvme",
       {pci + "0000:01:00.0/nvme/nvme1", pci + "0000:04:00.0/nvme/nvme0"}, {"nvme-01", "nvme-04"}},
      {"a bus number of two digits", "nvme", {pci + "0000:10:00.0/nvme/nvme0", pci + "0000:11:00.0/nvme/nvme1"},
       {"nvme-10", "nvme-11"}},
      {"graphics cards", "amdgpu", {pci + "0000:0b:00.0/drm/card0", pci + "0000:0c:00.0/drm/card1"},
       {"amdgpu-0b", "amdgpu-0c"}},
      // Hex digits stay whole, and the shared ":00.0" goes.
      {"PCI functions", "amdgpu", {pci + "0000:0b:00.0", pci + "0000:0c:00.0"}, {"amdgpu-0b", "amdgpu-0c"}},
      // Radios whose hardware monitor hangs off the wireless phy, as mt76's do.
      {"wireless radios", "mt76", {pci + "0000:02:00.0/ieee80211/phy1", pci + "0000:03:00.0/ieee80211/phy0"},
       {"mt76-02", "mt76-03"}},
      // Chips without a device are told apart by nothing that lasts: make_names_unique numbers them.
      {"virtual chips", "hwmon", {"/sys/devices/virtual/hwmon/hwmon1", "/sys/devices/virtual/hwmon/hwmon10"},
       {"hwmon", "hwmon"}},
      {"platform devices", "coretemp", {"/sys/devices/platform/coretemp.0", "/sys/devices/platform/coretemp.1"},
       {"coretemp0", "coretemp1"}},
      {"Super-I/O ports", "nct6798", {"/sys/devices/platform/nct6775.656", "/sys/devices/platform/nct6775.2592"},
       {"nct6798-656", "nct6798-2592"}},
      {"i2c clients", "lm75", {"/sys/devices/i2c-0/0-0048", "/sys/devices/i2c-0/0-0049"}, {"lm75-0048", "lm75-0049"}},
      {"i2c clients of a letter-ended chip", "tmp", {"/sys/devices/i2c-0/0-0048", "/sys/devices/i2c-0/0-0049"},
       {"tmp-0048", "tmp-0049"}},
      {"same last component", "x", {"/t/hwmon/hwmon0/device", "/t/hwmon/hwmon1/device"}, {"x0", "x1"}},
      {"one device twice", "a", {"/sys/devices/platform/a.1", "/sys/devices/platform/a.1"}, {"a", "a"}},
      {"two of three on one device",
       "a",
       {"/sys/devices/platform/a.1", "/sys/devices/platform/a.2", "/sys/devices/platform/a.1"},
       {"a1", "a2", "a1"}},
      {"a single device", "nvme", {pci + "0000:01:00.0/nvme/nvme0"}, {"nvme"}},
      {"a digit-ended chip", "nct6798", {"/sys/devices/platform/a.1", "/sys/devices/platform/a.2"},
       {"nct6798-1", "nct6798-2"}},
  };
  for (const Case& c : cases) EXPECT_EQ(chip_titles(c.chip, c.devices), c.titles) << c.what;
}

// The first use of a name stays as it is and later ones count from 2 in list order. The limit is
// 95 bytes including the suffix: 120 n's are cut to 95, and the repeat is cut to 91 to leave room
// for the 4 bytes of " (2)".
TEST(MakeNamesUnique, RepeatsAreNumberedAndEveryNameFitsItsSlot) {
  const std::string long_name(120, 'n');
  std::vector<std::string> names = {"x", "y", "x", long_name, long_name, "x"};
  make_names_unique(names);
  const std::vector<std::string> expected = {
      "x", "y", "x (2)", std::string(95, 'n'), std::string(91, 'n') + " (2)", "x (3)",
  };
  EXPECT_EQ(names, expected);

  // Cut where a whole character ends: "é" is two bytes.
  std::string accents;
  while (accents.size() < 100) accents += "\xc3\xa9";
  // The two leading letters put the byte limit in the middle of a character. 95 - 2 leaves 93
  // bytes, which would split an "é", so 92 are kept. With the suffix, 95 - 4 - 2 leaves 89, so 88
  // are kept. Both results are 94 bytes long, one short of the limit.
  std::vector<std::string> accented = {"xy" + accents, "xy" + accents};
  make_names_unique(accented);
  EXPECT_EQ(accented, (std::vector<std::string>{"xy" + accents.substr(0, 92), "xy" + accents.substr(0, 88) + " (2)"}));
}

TEST(IsHidden, ShellGlobsOnTheWholeName) {
  // Each pattern tests one rule. The stars allow text on either side, "?" stands for exactly one
  // character, so "Core 1?" takes Core 12 but not Core 1, and a pattern without wildcards has to
  // equal the whole name, so "hwmon" leaves "hwmon temp1" alone.
  const SensorChoice choice = hiding(true, {"*AUXTIN*", "coretemp? Core 1?", "hwmon"});
  struct Case {
    const char* name;
    bool hidden;
  };
  const Case cases[] = {
      {"nct6798-656 AUXTIN0", true}, {"coretemp1 Core 12", true}, {"coretemp1 Core 1", false},
      {"hwmon", true},               {"hwmon temp1", false},      {"SYSTIN", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_hidden(choice, c.name), c.hidden) << c.name;
  // With no patterns nothing is hidden.
  EXPECT_FALSE(is_hidden(plain, "anything"));
}

// [SECTION] Mirrors

TEST(MirrorRule, TheZonesOwnHardwareMonitorsAreMirrors) {
  struct Case {
    const char* tree;
    std::vector<std::string> mirrors;  // hwmon directories with inputs that mirror a zone
    std::vector<std::string> others;
  };
  const Case cases[] = {
      {"real/laptop-amd-k10temp-acpitz-iwlwifi", {"hwmon0", "hwmon8"}, {"hwmon2", "hwmon4", "hwmon7"}},
      {"real/desktop-amd-x570-amdgpu", {"hwmon0"}, {"hwmon1", "hwmon2", "hwmon4", "hwmon5"}},
      {"real/centos71-coretemp-in-device-dir", {}, {"hwmon0"}},
      {"machines/two-of-each", {"hwmon0", "hwmon5"}, {"hwmon1", "hwmon2", "hwmon3", "hwmon4", "hwmon6", "hwmon7"}},
      {"machines/many-cores", {"hwmon0"}, {"hwmon1", "hwmon2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tree);
    // The three steps run in this order because each works on what the one before left in the
    // records: the scan creates them, the naming facts are filled in, and the mirrors are then
    // marked.
    std::vector<SensorRecord> records = scan_sensor_tree(fixture_tree(c.tree));
    read_naming_facts(records);
    mark_zone_mirrors(records);
    std::vector<std::string> mirrors, others;
    for (size_t i = 0; i < records.size(); ++i) {
      // Judges a chip by its first input and skips the others, so each directory is listed once.
      // This works because the inputs of one directory stand next to each other in the scan
      // result; if they were interleaved, a directory would appear several times.
      const bool first_of_chip = i == 0 || records[i - 1].dir != records[i].dir;
      if (records[i].source != SensorSource::hwmon || !first_of_chip) continue;
      (records[i].mirrors_zone ? mirrors : others).push_back(std::string(dir_name(records[i])));
    }
    EXPECT_EQ(mirrors, c.mirrors);
    EXPECT_EQ(others, c.others);
  }
}

// [SECTION] Whole trees

struct TreeCase {
  // Becomes the last part of the test's name through the lambda at the end of the instantiation,
  // so it must be unique in the table and hold only letters, digits and underscores.
  const char* name;
  const char* tree;
  SensorChoice choice;
  std::vector<Shown> expected;
};

// Makes GoogleTest print the short case name where it reports the parameter; without it the struct
// would be dumped as raw bytes.
void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.name; }

class DiscoveredSensors : public testing::TestWithParam<TreeCase> {};

// Uses the default capacity, so the cases also cover the cut at max_sensors.
TEST_P(DiscoveredSensors, AreTheExpectedOnesInTheExpectedOrder) {
  EXPECT_EQ(shown(GetParam().tree, GetParam().choice), GetParam().expected);
}

const char laptop[] = "real/laptop-amd-k10temp-acpitz-iwlwifi";
const char desktop[] = "real/desktop-amd-x570-amdgpu";
const char centos[] = "real/centos71-coretemp-in-device-dir";

// Zones come first, then the hwmon inputs. An input with a label shows the bare label, and one
// without shows "hwmon", which therefore appears three times, all on the mirrors hwmon0 and
// hwmon8.
const std::vector<Shown> laptop_plain = {
    {"acpitz", "/class/thermal/thermal_zone0/temp"},
    {"acpitz", "/class/thermal/thermal_zone1/temp"},
    {"iwlwifi_1", "/class/thermal/thermal_zone2/temp"},
    {"hwmon", "/class/hwmon/hwmon0/temp1_input"},
    {"Tctl", "/class/hwmon/hwmon2/temp1_input"},
    {"edge", "/class/hwmon/hwmon4/temp1_input"},
    {"Composite", "/class/hwmon/hwmon7/temp1_input"},
    {"Sensor 1", "/class/hwmon/hwmon7/temp2_input"},
    {"hwmon", "/class/hwmon/hwmon8/temp1_input"},
    {"hwmon", "/class/hwmon/hwmon8/temp2_input"},
};

// The chips' hwmon numbers run 2, 1, 5, 4 because the order follows the devices. hwmon0 is absent
// as the mirror of the iwlwifi zone. With one chip of each kind, the titles need no suffix.
const std::vector<Shown> desktop_distinct = {
    {"iwlwifi_1", "/class/thermal/thermal_zone0/temp"},
    {"nvme Composite", "/class/hwmon/hwmon2/temp1_input"},
    {"amdgpu edge", "/class/hwmon/hwmon1/temp1_input"},
    {"amdgpu junction", "/class/hwmon/hwmon1/temp2_input"},
    {"amdgpu mem", "/class/hwmon/hwmon1/temp3_input"},
    {"k10temp Tctl", "/class/hwmon/hwmon5/temp1_input"},
    {"k10temp Tccd1", "/class/hwmon/hwmon5/temp3_input"},
    {"k10temp Tccd2", "/class/hwmon/hwmon5/temp4_input"},
    {"nct6798 SYSTIN", "/class/hwmon/hwmon4/temp1_input"},
    {"nct6798 CPUTIN", "/class/hwmon/hwmon4/temp2_input"},
    {"nct6798 AUXTIN0", "/class/hwmon/hwmon4/temp3_input"},
    {"nct6798 AUXTIN1", "/class/hwmon/hwmon4/temp4_input"},
    {"nct6798 AUXTIN2", "/class/hwmon/hwmon4/temp5_input"},
    {"nct6798 AUXTIN3", "/class/hwmon/hwmon4/temp6_input"},
    {"nct6798 PECI Agent 0 Calibration", "/class/hwmon/hwmon4/temp7_input"},
    {"nct6798 PCH_CHIP_CPU_MAX_TEMP", "/class/hwmon/hwmon4/temp8_input"},
    {"nct6798 PCH_CHIP_TEMP", "/class/hwmon/hwmon4/temp9_input"},
    {"nct6798 PCH_CPU_TEMP", "/class/hwmon/hwmon4/temp10_input"},
};

// The two acpitz zones share a type and are told apart by zone number, while iwlwifi_1 is the only
// one of its type and keeps the bare name.
const std::vector<Shown> laptop_distinct = {
    {"acpitz zone0", "/class/thermal/thermal_zone0/temp"},
    {"acpitz zone1", "/class/thermal/thermal_zone1/temp"},
    {"iwlwifi_1", "/class/thermal/thermal_zone2/temp"},
    {"nvme Composite", "/class/hwmon/hwmon7/temp1_input"},
    {"nvme Sensor 1", "/class/hwmon/hwmon7/temp2_input"},
    {"amdgpu edge", "/class/hwmon/hwmon4/temp1_input"},
    {"k10temp Tctl", "/class/hwmon/hwmon2/temp1_input"},
};

// Holds both kinds of number order: thermal_zone10 follows thermal_zone2 and temp10 follows temp2.
// nvme-01 leads although it is hwmon6 and nvme-04 is hwmon2. The mirrors hwmon0 and hwmon5 do not
// appear.
const std::vector<Shown> two_of_each_distinct = {
    {"acpitz zone0", "/class/thermal/thermal_zone0/temp"},
    {"acpitz zone1", "/class/thermal/thermal_zone1/temp"},
    {"x86_pkg_temp", "/class/thermal/thermal_zone2/temp"},
    {"iwlwifi_1", "/class/thermal/thermal_zone10/temp"},
    {"nvme-01 Composite", "/class/hwmon/hwmon6/temp1_input"},
    {"nvme-01 Sensor 1", "/class/hwmon/hwmon6/temp2_input"},
    {"nvme-04 Composite", "/class/hwmon/hwmon2/temp1_input"},
    {"nvme-04 Sensor 1", "/class/hwmon/hwmon2/temp2_input"},
    {"coretemp0 Package id 0", "/class/hwmon/hwmon4/temp1_input"},
    {"coretemp0 Core 0", "/class/hwmon/hwmon4/temp2_input"},
    {"coretemp0 Core 8", "/class/hwmon/hwmon4/temp10_input"},
    {"coretemp1 Package id 1", "/class/hwmon/hwmon1/temp1_input"},
    {"coretemp1 Core 0", "/class/hwmon/hwmon1/temp2_input"},
    {"coretemp1 Core 8", "/class/hwmon/hwmon1/temp10_input"},
    {"nct6798-656 SYSTIN", "/class/hwmon/hwmon3/temp1_input"},
    {"nct6798-656 CPUTIN", "/class/hwmon/hwmon3/temp2_input"},
    {"nct6798-656 AUXTIN0", "/class/hwmon/hwmon3/temp3_input"},
    {"nct6798-2592 SYSTIN", "/class/hwmon/hwmon7/temp1_input"},
    {"nct6798-2592 CPUTIN", "/class/hwmon/hwmon7/temp2_input"},
    {"nct6798-2592 AUXTIN0", "/class/hwmon/hwmon7/temp3_input"},
};

// Works on its own copy, so the shared tables stay intact. Every row with a listed name goes, so
// "hwmon" removes all three such rows of laptop_plain. A misspelt name removes nothing and shows
// up only as a failing comparison.
std::vector<Shown> without(std::vector<Shown> all, const std::vector<std::string>& names) {
  std::erase_if(all, [&](const Shown& s) { return std::count(names.begin(), names.end(), s.name) > 0; });
  return all;
}

// many-cores has two zones, the zone mirror hwmon0 and two coretemp chips of 19 inputs.
std::vector<Shown> many_cores_zones() {
  return {{"acpitz", "/class/thermal/thermal_zone0/temp"}, {"x86_pkg_temp", "/class/thermal/thermal_zone1/temp"}};
}

std::string core_input(int socket, int temp) {
  // Socket 0 is hwmon1 and socket 1 is hwmon2, since hwmon0 is the zone mirror.
  return "/class/hwmon/hwmon" + std::to_string(socket + 1) + "/temp" + std::to_string(temp) + "_input";
}

std::string core_label(int socket, int temp) {
  // temp1 is the package and the cores start at temp2, so temp2 is Core 0 and temp19 is Core 17.
  return temp == 1 ? "Package id " + std::to_string(socket) : "Core " + std::to_string(temp - 2);
}

// The mirror takes a slot, and each chip's inputs come in glob order (temp10 first).
std::vector<Shown> many_cores_plain() {
  std::vector<Shown> rows = many_cores_zones();
  rows.push_back({"hwmon", "/class/hwmon/hwmon0/temp1_input"});
  // Byte order of the file names: after "temp1", the digits '0' to '9' of temp10 to temp19 sort
  // before the '_' of temp1_input.
  const int glob_order[] = {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 2, 3, 4, 5, 6, 7, 8, 9};
  for (int socket = 0; socket < 2; ++socket) {
    for (int temp : glob_order) rows.push_back({core_label(socket, temp), core_input(socket, temp)});
  }
  // Cuts 2 + 1 + 38 = 41 rows to 32. Three go to the zones and the mirror and 19 to the first
  // chip, which leaves 10 for the second: temp10 to temp19, ending with Core 17.
  rows.resize(max_sensors);
  return rows;
}

// No mirror; inputs by number; `hidden` names take no slot.
std::vector<Shown> many_cores_distinct(const std::vector<std::string>& hidden = {}) {
  std::vector<Shown> rows = many_cores_zones();
  for (int socket = 0; socket < 2; ++socket) {
    for (int temp = 1; temp <= 19; ++temp) {
      rows.push_back({"coretemp" + std::to_string(socket) + " " + core_label(socket, temp), core_input(socket, temp)});
    }
  }
  // Hidden rows have to go before the cut, or they would use up slots. Unhidden, 40 rows are cut
  // to 32 and the list ends at coretemp1 Core 9. With the eight names Core 10 to Core 17 of
  // coretemp0 hidden, exactly 32 remain and the second chip is complete.
  rows = without(rows, hidden);
  // Only shortens while at least max_sensors rows are left. With fewer, resize would append empty
  // rows and the comparison would fail, so a case that hides more than eight names needs a
  // different cut.
  rows.resize(max_sensors);
  return rows;
}

// Each row becomes a test of its own, such as
// Trees/DiscoveredSensors.AreTheExpectedOnesInTheExpectedOrder/laptop_plain, and can be run alone
// with a filter. Rows that expect an empty list require discovery to return no sensors at all for
// that tree. The pattern "no such" matches nothing and must have no effect.
INSTANTIATE_TEST_SUITE_P(
    Trees, DiscoveredSensors,
    testing::Values(
        // The default keeps its names, its glob order and its duplicates.
        TreeCase{"laptop_plain", laptop, plain, laptop_plain},
        // The three mirrors go, the zones stay; chips by device (PCI address order).
        TreeCase{"laptop_distinct", laptop, distinct, laptop_distinct},
        TreeCase{"laptop_distinct_hide", laptop, hiding(true, {"acpitz*", "nvme Sensor ?", "no such"}),
                 without(laptop_distinct, {"acpitz zone0", "acpitz zone1", "nvme Sensor 1"})},
        TreeCase{"laptop_plain_hide_unnamed", laptop, hiding(false, {"hwmon"}), without(laptop_plain, {"hwmon"})},
        // nct6798 inputs by number: temp10 last; k10temp has no temp2.
        TreeCase{"desktop_distinct", desktop, distinct, desktop_distinct},
        // Unconnected inputs reading 0.0 and an idle AUXTIN, hidden by name.
        TreeCase{"desktop_distinct_hide_unconnected", desktop, hiding(true, {"nct6798 PCH_*", "nct6798 AUXTIN[0-3]"}),
                 without(desktop_distinct, {"nct6798 AUXTIN0", "nct6798 AUXTIN1", "nct6798 AUXTIN2",
                                            "nct6798 AUXTIN3", "nct6798 PCH_CHIP_CPU_MAX_TEMP",
                                            "nct6798 PCH_CHIP_TEMP", "nct6798 PCH_CPU_TEMP"})},
        // hwmon0 has no inputs of its own: they are read from hwmon0/device/.
        TreeCase{"centos_plain", centos, plain,
                 {{"Physical id 0", "/class/hwmon/hwmon0/device/temp1_input"},
                  {"Core 0", "/class/hwmon/hwmon0/device/temp2_input"},
                  {"Core 1", "/class/hwmon/hwmon0/device/temp3_input"},
                  {"Core 2", "/class/hwmon/hwmon0/device/temp4_input"},
                  {"Core 3", "/class/hwmon/hwmon0/device/temp5_input"}}},
        // The chip's name sits in device/ too.
        TreeCase{"centos_distinct", centos, distinct,
                 {{"coretemp Physical id 0", "/class/hwmon/hwmon0/device/temp1_input"},
                  {"coretemp Core 0", "/class/hwmon/hwmon0/device/temp2_input"},
                  {"coretemp Core 1", "/class/hwmon/hwmon0/device/temp3_input"},
                  {"coretemp Core 2", "/class/hwmon/hwmon0/device/temp4_input"},
                  {"coretemp Core 3", "/class/hwmon/hwmon0/device/temp5_input"}}},
        TreeCase{"rpi3_thermal_only", "real/rpi3-raspbian-thermal-only", distinct,
                 {{"cpu-thermal", "/class/thermal/thermal_zone0/temp"}}},
        TreeCase{"rpi3_einval", "real/rpi3-arm64-temp-einval", distinct, {}},
        TreeCase{"vps", "real/vps-kvm-no-sensors", distinct, {}},
        TreeCase{"two_of_each_distinct", "machines/two-of-each", distinct, two_of_each_distinct},
        TreeCase{"two_of_each_distinct_hide", "machines/two-of-each", hiding(true, {"nvme-04 *", "*AUXTIN*"}),
                 without(two_of_each_distinct, {"nvme-04 Composite", "nvme-04 Sensor 1", "nct6798-656 AUXTIN0",
                                                "nct6798-2592 AUXTIN0"})},
        // 41 readable inputs, 32 slots: counted with the mirror in the default, without it
        // under distinct names, and without the hidden ones, which free their slots.
        TreeCase{"many_cores_plain", "machines/many-cores", plain, many_cores_plain()},
        TreeCase{"many_cores_distinct", "machines/many-cores", distinct, many_cores_distinct()},
        TreeCase{"many_cores_distinct_hide", "machines/many-cores", hiding(true, {"coretemp0 Core 1?"}),
                 many_cores_distinct({"coretemp0 Core 10", "coretemp0 Core 11", "coretemp0 Core 12", "coretemp0 Core 13",
                                      "coretemp0 Core 14", "coretemp0 Core 15", "coretemp0 Core 16",
                                      "coretemp0 Core 17"})},
        // A chip with inputs of its own is never read from device/.
        TreeCase{"device_dir_plain", "machines/device-dir", plain,
                 {{"Physical id 0", "/class/hwmon/hwmon0/device/temp1_input"},
                  {"Core 0", "/class/hwmon/hwmon0/device/temp2_input"},
                  {"Core 1", "/class/hwmon/hwmon0/device/temp3_input"},
                  {"hwmon", "/class/hwmon/hwmon1/temp1_input"},
                  {"hwmon", "/class/hwmon/hwmon1/temp2_input"},
                  {"Composite", "/class/hwmon/hwmon2/temp1_input"}}},
        TreeCase{"device_dir_distinct", "machines/device-dir", distinct,
                 {{"nvme Composite", "/class/hwmon/hwmon2/temp1_input"},
                  {"coretemp Physical id 0", "/class/hwmon/hwmon0/device/temp1_input"},
                  {"coretemp Core 0", "/class/hwmon/hwmon0/device/temp2_input"},
                  {"coretemp Core 1", "/class/hwmon/hwmon0/device/temp3_input"},
                  {"it8728 temp1", "/class/hwmon/hwmon1/temp1_input"},
                  {"it8728 temp2", "/class/hwmon/hwmon1/temp2_input"}}}),
    [](const testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

// Other boots of the machine: other hwmon numbers, and on the last one the NVMe
// controllers numbered the other way round.
TEST(DistinctNames, StayFromBootToBoot) {
  const char boot[] = "machines/two-of-each";
  const std::vector<Shown> before = shown(boot, distinct);
  // Same tree and choice as before, but with the full records, because Shown drops the readings.
  // Index i therefore means the same sensor in both lists.
  const std::vector<SensorRecord> a = discover_sensors(fixture_tree(boot), distinct);
  for (const char* other : {"machines/two-of-each-renumbered", "machines/two-of-each-reprobed"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(names_of(shown(other, distinct)), names_of(before));
    // The same sensors behind the names: the readings of each name agree.
    const std::vector<SensorRecord> b = discover_sensors(fixture_tree(other), distinct);
    // Stops the test here on a mismatch, since the loop below indexes both lists and could
    // otherwise read past the end of the shorter one.
    ASSERT_EQ(a.size(), b.size());
    // Equal names alone would not prove much: the two nvme titles could have been swapped between
    // the controllers. Comparing readings by position ties each name to its sensor.
    for (size_t i = 0; i < before.size(); ++i) EXPECT_EQ(a[i].first_reading, b[i].first_reading) << before[i].name;
    // The default order follows the numbers, so it does change.
    EXPECT_NE(names_of(shown(boot, plain)), names_of(shown(other, plain)));
  }
}

// Covers three repairs at once: equal labels within a chip get the input's stem (temp1, temp2),
// equal names across chips get a number, and names that are too long are cut.
TEST(DistinctNames, AreUniqueAndFitTheirSlots) {
  SysfsTree tree;
  const std::string long_label(100, 'L');
  for (int chip = 0; chip < 2; ++chip) {
    // Two nameless chips without a device, each with two equal labels and a long one.
    const std::string dir = "class/hwmon/hwmon" + std::to_string(chip) + "/";
    tree.write(dir + "temp1_input", "40000\n");
    tree.write(dir + "temp1_label", "same\n");
    tree.write(dir + "temp2_input", "41000\n");
    tree.write(dir + "temp2_label", "same\n");
    tree.write(dir + "temp3_input", "42000\n");
    tree.write(dir + "temp3_label", long_label + "\n");
  }
  std::vector<std::string> names;
  for (const SensorRecord& sensor : discover_sensors(tree.root(), distinct)) names.push_back(sensor.name);
  // Nothing but their hwmon numbers tells the chips apart, and those change from boot
  // to boot: the second chip's names are numbered instead.
  const std::string cut_label = long_label.substr(0, 95 - std::string("hwmon ").size());
  // The suffix " (2)" takes 4 more, which leaves 85. The suffix itself must survive the cut, or
  // both long names would come out the same.
  const std::string cut_repeat = long_label.substr(0, 95 - std::string("hwmon ").size() - std::string(" (2)").size());
  // The long label occurs once per chip, so it gets no stem; only the second chip's copy needs a
  // number. The expected labels also lack the newline that ends each label file.
  EXPECT_EQ(names, (std::vector<std::string>{"hwmon same temp1", "hwmon same temp2", "hwmon " + cut_label,
                                             "hwmon same temp1 (2)", "hwmon same temp2 (2)",
                                             "hwmon " + cut_repeat + " (2)"}));
}

}  // namespace
