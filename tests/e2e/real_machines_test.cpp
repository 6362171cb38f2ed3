/*
 * Runs the real program on fixture sysfs trees and compares its whole standard output, status
 * line, exit status and standard error with expected text. The expected text is computed from
 * tables of Row: steady_report and distinct_report lay them out as the console table, and
 * hottest_status derives the status line from the same rows. Each MachineCase joins a tree and
 * arguments with those strings, and one parameterised test launches, compares and closes the
 * program. As the output is compared whole, the order of rows matters as much as their values.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/e2e.h"
#include "tests/support/console_texts.h"

// The real program on trees rebuilt from real machines and on made-up machines of the
// same make: the console table with and without --distinct and with --hide, and the
// status line's hottest sensor under the names the table uses.
namespace {

using namespace std::chrono_literals;

// One expected table row. The tables fill it by position, so a skipped limit needs {}: {"amdgpu
// edge", 52.0, {}, 100.0} has a crit but no high, and an implausible row is written {name, value,
// {}, {}, true}. Adding or moving a field shifts every such row.
struct Row {
  std::string name;
  double celsius;  // every reading of the run
  // The limits the tree's files give, which --distinct shows.
  std::optional<double> high = std::nullopt, crit = std::nullopt;
  // What an unconnected input reads: --distinct marks it and leaves it out of the hottest.
  bool implausible = false;
};

std::string limit_cell(const std::optional<double>& celsius) {
  char cell[16];
  if (!celsius) return std::string(7, ' ');
  std::snprintf(cell, sizeof cell, "%6.1fC", *celsius);
  return cell;
}

// The console report of a run of five equal readings per sensor, with the name column
// `width` wide; with the limits' columns, as --distinct prints it (every reading here
// lies below its limits, so no row has a level mark). --distinct's value cells are eight
// characters, the value's seven and its mark or a space.
std::string steady_report(const std::vector<Row>& rows, int width = 20, bool limits = false) {
  // Holds the header first and then each row in turn, so its text is copied into a std::string
  // before the next use. A name too long for it would be cut off by snprintf.
  char line[256];
  if (limits) {
    // The gaps here are one character wider than in the rows' format, because each of the three
    // values in a row is followed by its mark. Change one format and the other must follow, or
    // headings and cells part.
    std::snprintf(line, sizeof line, "%-*s %7s    %7s  %7s  %7s %7s  %s\n", width, "zone", "cur", "min", "max",
                  "high", "crit", "history");
  } else {
    std::snprintf(line, sizeof line, "%-*s %7s %7s %7s  %s\n", width, "zone", "cur", "min", "max", "history");
  }
  std::string report = line;
  for (const Row& row : rows) {
    char value[32];
    // Five equal readings make cur, min and max the same, so one string serves all three columns.
    // One decimal is kept: 63.375 prints as 63.4C. The widest value here, -128.0C, just fills the
    // seven characters.
    std::snprintf(value, sizeof value, "%.1fC", row.celsius);
    const char mark = row.implausible ? '?' : ' ';
    if (limits) {
      std::snprintf(line, sizeof line, "%-*s %7s%c   %7s%c %7s%c", width, row.name.c_str(), value, mark, value, mark,
                    value, mark);
    } else {
      std::snprintf(line, sizeof line, "%-*s %7s %7s %7s", width, row.name.c_str(), value, value, value);
    }
    std::string text = line;
    // Limits are added only in this layout, so a Row's high and crit have no effect on the plain
    // table.
    if (limits) text += " " + limit_cell(row.high) + " " + limit_cell(row.crit);
    // One history character for each of the five samples. The bars are appended after snprintf has
    // done the padding, because they take several bytes each and printf widths count bytes.
    report += text + (row.implausible ? "  ?????\n" : "  ▅▅▅▅▅\n");
  }
  return report + std::to_string(rows.size()) + " zone(s) sampled 5 time(s)\n";
}

// As --distinct prints it: the column as wide as the longest name, and the limits.
std::string distinct_report(const std::vector<Row>& rows) {
  // 20 is the least width, the same as steady_report's default. The longest desktop name, "nct6798
  // PECI Agent 0 Calibration", widens the column to 32.
  size_t width = 20;
  for (const Row& row : rows) width = std::max(width, row.name.size());
  return steady_report(rows, int(width), true);
}

using console_texts::no_sensor_report;

// Builds the status line after the fifth sample. The zone count takes in implausible rows, while
// the hottest does not: two_of_each_distinct gives 20 zones and names "coretemp1 Package id 1" at
// 55.0, though an AUXTIN0 row reads 112.0. At least one row must be plausible, since the pointer
// is dereferenced below.
std::string hottest_status(const std::vector<Row>& rows) {
  const Row* hottest = nullptr;
  for (const Row& row : rows) {
    // The strict comparison keeps the first of equal readings: on the laptop "acpitz zone0" and
    // "k10temp Tctl" both read 57.0, and the status names acpitz zone0.
    if (!row.implausible && (!hottest || row.celsius > hottest->celsius)) hottest = &row;
  }
  char status[256];
  std::snprintf(status, sizeof status, "zones %zu | samples 5/5 | interval 1 s | hottest %s %.1f C", rows.size(),
                hottest->name.c_str(), hottest->celsius);
  return status;
}

// The status label's text as the program publishes it with HEATSTRIP_TEST_LABELS=1.
std::string status_label(const e2e::AppWindow& window) {
  // The status is the property's second line, between the first and second newline. With fewer
  // than two newlines the result is "<missing>", which matches no expected status, so
  // wait_for_status goes on polling and a failure shows the reason.
  const std::string text = window.property("_HEATSTRIP_LABELS").text();
  const size_t first = text.find('\n');
  const size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  return second == std::string::npos ? "<missing>" : text.substr(first + 1, second - first - 1);
}

// Reads the label every 20 ms until it matches or five seconds pass, and returns the last text
// read. The caller compares that again, so a failure prints what the label really said.
std::string wait_for_status(const e2e::AppWindow& window, const std::string& expected) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  std::string seen;
  while ((seen = status_label(window)) != expected && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  return seen;
}

std::string real_tree(const std::string& name) { return project_fixture("sysfs/real/" + name); }
std::string machine(const std::string& name) { return project_fixture("sysfs/machines/" + name); }

// ---- The rows of the trees ----
const std::vector<Row> laptop_distinct = {
    {"acpitz zone0", 57.0}, {"acpitz zone1", 30.0},   {"iwlwifi_1", 55.0},   {"nvme Composite", 54.85, 81.85, 85.85},
    {"nvme Sensor 1", 54.85}, {"amdgpu edge", 54.0}, {"k10temp Tctl", 57.0},
};

// The three rows reading 0.0 are marked implausible but still expected in the table and in the
// zone count of 18. The hottest is AUXTIN3 at 67.0.
const std::vector<Row> desktop_distinct = {
    {"iwlwifi_1", 55.0},
    {"nvme Composite", 52.85},
    {"amdgpu edge", 52.0, {}, 100.0},
    {"amdgpu junction", 54.0, {}, 110.0},
    {"amdgpu mem", 56.0, {}, 100.0},
    {"k10temp Tctl", 63.375},
    {"k10temp Tccd1", 53.75},
    {"k10temp Tccd2", 48.0},
    {"nct6798 SYSTIN", 46.0, 80.0},
    {"nct6798 CPUTIN", 48.5, 80.0},
    {"nct6798 AUXTIN0", 66.5},
    {"nct6798 AUXTIN1", 46.0},
    {"nct6798 AUXTIN2", 21.0},
    {"nct6798 AUXTIN3", 67.0},
    {"nct6798 PECI Agent 0 Calibration", 53.0},
    {"nct6798 PCH_CHIP_CPU_MAX_TEMP", 0.0, {}, {}, true},
    {"nct6798 PCH_CHIP_TEMP", 0.0, {}, {}, true},
    {"nct6798 PCH_CPU_TEMP", 0.0, {}, {}, true},
};

// Shared by the cases for the tree, its renumbered and reprobed forms, and the hide case, so
// names, values and order must hold for all of them. Suffixes such as nvme-01 and nct6798-656 tell
// two chips of one kind apart.
const std::vector<Row> two_of_each_distinct = {
    {"acpitz zone0", 40.0},         {"acpitz zone1", 41.0},         {"x86_pkg_temp", 52.0},
    {"iwlwifi_1", 39.0},            {"nvme-01 Composite", 35.85},   {"nvme-01 Sensor 1", 35.85},
    {"nvme-04 Composite", 41.85},   {"nvme-04 Sensor 1", 44.85},    {"coretemp0 Package id 0", 52.0},
    {"coretemp0 Core 0", 50.0},     {"coretemp0 Core 8", 51.0},     {"coretemp1 Package id 1", 55.0},
    {"coretemp1 Core 0", 53.0},     {"coretemp1 Core 8", 54.0},     {"nct6798-656 SYSTIN", 30.0},
    {"nct6798-656 CPUTIN", 38.5},   {"nct6798-656 AUXTIN0", -128.0, {}, {}, true}, {"nct6798-2592 SYSTIN", 31.0},
    {"nct6798-2592 CPUTIN", 39.5},  {"nct6798-2592 AUXTIN0", 112.0, {}, {}, true},
};

// Takes the rows by value, so the shared table stays whole. Names are compared exactly, not as
// patterns: a case spells out which rows its --hide patterns should remove, and a misspelt name
// here removes nothing.
std::vector<Row> without(std::vector<Row> rows, const std::vector<std::string>& names) {
  std::erase_if(rows, [&](const Row& r) { return std::count(names.begin(), names.end(), r.name) > 0; });
  return rows;
}

// Both zones, then both sockets whole: 40 rows (more than the design's 32, which --distinct
// goes past), the mirror left out.
std::vector<Row> many_cores_distinct() {
  std::vector<Row> rows = {{"acpitz", 27.8}, {"x86_pkg_temp", 60.0}};
  for (int socket = 0; socket < 2; ++socket) {
    const std::string chip = "coretemp" + std::to_string(socket);
    rows.push_back({chip + " Package id " + std::to_string(socket), 60.0 + socket});
    // Readings rise by 0.1 per core and by 1 per socket, so core 17 of socket 1 reads 42.7, and
    // neighbouring rows that changed places would show in the comparison.
    for (int core = 0; core < 18; ++core) rows.push_back({chip + " Core " + std::to_string(core), 40.0 + socket + 0.1 * core});
  }
  return rows;
}

struct MachineCase {
  // Also becomes the test's name through the lambda at the end of the instantiation, so it must be
  // unique and hold only letters, digits and underscores.
  const char* name;
  std::string tree;
  std::vector<std::string> args;
  std::string report;       // all of standard output once the first run has ended
  std::string status = {};  // the status line then; empty: not checked
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in MachineCase's
// namespace. Without it a failure would dump the parameter's bytes.
void PrintTo(const MachineCase& c, std::ostream* out) { *out << c.name; }

class RealMachine : public testing::TestWithParam<MachineCase> {};

TEST_P(RealMachine, PrintsTheExpectedTable) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const MachineCase& c = GetParam();
  // The variable makes the program publish its labels, which status_label reads.
  auto app = e2e::launch({.args = c.args, .env = {{"HEATSTRIP_TEST_LABELS", "1"}}, .sysfs_fixture = c.tree});
  ASSERT_TRUE(app->has_window());
  // The search starts at size - 2 to step over the final newline: in "a\nb\n" it starts at index
  // 2, finds the newline at 1 and yields "b\n". With no earlier newline, npos + 1 wraps to 0 and
  // the whole report is taken.
  const std::string last_line = c.report.substr(c.report.rfind('\n', c.report.size() - 2) + 1);
  // Waits for the closing count line only, so that a wrong row higher up shows as a text
  // difference in the next check and not as a timeout.
  ASSERT_TRUE(app->process.wait_for_stdout(last_line)) << app->process.stdout_text();
  EXPECT_EQ(app->process.stdout_text(), c.report);
  if (!c.status.empty()) EXPECT_EQ(wait_for_status(app->window, c.status), c.status);
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stderr_text(), "");
}

// Patterns are matched against the names the chosen table prints: "nvme Sensor ?" goes with
// --distinct, "PCH_*" and "hwmon" with the bare names. Both spellings, "--hide x" and "--hide=x",
// are used. The "no match" pattern must change nothing: of 20 rows only the two AUXTIN0 rows go,
// leaving 18 zones. In the plain laptop case three rows read 57.0, and the first, acpitz, is the
// hottest.
INSTANTIATE_TEST_SUITE_P(
    Trees, RealMachine,
    testing::Values(
        // Without the new options: every mirror, the bare "hwmon" rows, glob order.
        MachineCase{"laptop",
                    real_tree("laptop-amd-k10temp-acpitz-iwlwifi"),
                    {},
                    steady_report({{"acpitz", 57.0},
                                   {"acpitz", 30.0},
                                   {"iwlwifi_1", 55.0},
                                   {"hwmon", 55.0},
                                   {"Tctl", 57.0},
                                   {"edge", 54.0},
                                   {"Composite", 54.85},
                                   {"Sensor 1", 54.85},
                                   {"hwmon", 57.0},
                                   {"hwmon", 30.0}}),
                    "zones 10 | samples 5/5 | interval 1 s | hottest acpitz 57.0 C"},
        MachineCase{"laptop_distinct", real_tree("laptop-amd-k10temp-acpitz-iwlwifi"), {"--distinct"},
                    distinct_report(laptop_distinct), hottest_status(laptop_distinct)},
        MachineCase{"laptop_distinct_hide",
                    real_tree("laptop-amd-k10temp-acpitz-iwlwifi"),
                    {"--distinct", "--hide", "acpitz*", "--hide=nvme Sensor ?"},
                    distinct_report(without(laptop_distinct, {"acpitz zone0", "acpitz zone1", "nvme Sensor 1"}))},
        MachineCase{"desktop_hide_unconnected",
                    real_tree("desktop-amd-x570-amdgpu"),
                    {"--hide", "PCH_*", "--hide", "hwmon"},
                    steady_report({{"iwlwifi_1", 55.0},
                                   {"edge", 52.0},
                                   {"junction", 54.0},
                                   {"mem", 56.0},
                                   {"Composite", 52.85},
                                   {"SYSTIN", 46.0},
                                   {"CPUTIN", 48.5},
                                   {"AUXTIN0", 66.5},
                                   {"AUXTIN1", 46.0},
                                   {"AUXTIN2", 21.0},
                                   {"AUXTIN3", 67.0},
                                   {"PECI Agent 0 Calibration", 53.0},
                                   {"Tctl", 63.375},
                                   {"Tccd1", 53.75},
                                   {"Tccd2", 48.0}})},
        // The longest name widens the column.
        MachineCase{"desktop_distinct", real_tree("desktop-amd-x570-amdgpu"), {"--distinct"},
                    distinct_report(desktop_distinct), hottest_status(desktop_distinct)},
        MachineCase{"centos_device_dir",
                    real_tree("centos71-coretemp-in-device-dir"),
                    {},
                    steady_report({{"Physical id 0", 45.0}, {"Core 0", 43.0}, {"Core 1", 44.0}, {"Core 2", 41.0},
                                   {"Core 3", 42.0}})},
        MachineCase{"centos_distinct",
                    real_tree("centos71-coretemp-in-device-dir"),
                    {"--distinct"},
                    distinct_report({{"coretemp Physical id 0", 45.0, 80.0, 100.0},
                                     {"coretemp Core 0", 43.0, 80.0, 100.0},
                                     {"coretemp Core 1", 44.0, 80.0, 100.0},
                                     {"coretemp Core 2", 41.0, 80.0, 100.0},
                                     {"coretemp Core 3", 42.0, 80.0, 100.0}})},
        MachineCase{"rpi3_thermal_only", real_tree("rpi3-raspbian-thermal-only"), {"--distinct"},
                    distinct_report({{"cpu-thermal", 44.388}})},
        MachineCase{"rpi3_einval", real_tree("rpi3-arm64-temp-einval"), {"--distinct"}, no_sensor_report},
        MachineCase{"vps", real_tree("vps-kvm-no-sensors"), {}, no_sensor_report},
        MachineCase{"two_of_each_distinct", machine("two-of-each"), {"--distinct"},
                    distinct_report(two_of_each_distinct), hottest_status(two_of_each_distinct)},
        // Another boot: other hwmon numbers, the same table.
        MachineCase{"two_of_each_renumbered_distinct", machine("two-of-each-renumbered"), {"--distinct"},
                    distinct_report(two_of_each_distinct)},
        // And one that numbered the NVMe controllers the other way round.
        MachineCase{"two_of_each_reprobed_distinct", machine("two-of-each-reprobed"), {"--distinct"},
                    distinct_report(two_of_each_distinct)},
        MachineCase{"two_of_each_distinct_hide",
                    machine("two-of-each"),
                    {"--distinct", "--hide", "*AUXTIN*", "--hide", "no match"},
                    distinct_report(without(two_of_each_distinct, {"nct6798-656 AUXTIN0", "nct6798-2592 AUXTIN0"})),
                    "zones 18 | samples 5/5 | interval 1 s | hottest coretemp1 Package id 1 55.0 C"},
        MachineCase{"many_cores_distinct", machine("many-cores"), {"--distinct"},
                    distinct_report(many_cores_distinct())},
        MachineCase{"device_dir",
                    machine("device-dir"),
                    {},
                    steady_report({{"Physical id 0", 45.0},
                                   {"Core 0", 43.0},
                                   {"Core 1", 44.0},
                                   {"hwmon", 31.0},
                                   {"hwmon", 127.0},
                                   {"Composite", 38.85}})}),
    [](const testing::TestParamInfo<MachineCase>& info) { return info.param.name; });

TEST(HideOption, WithoutAPatternIsAUsageError) {
  // Covers both ways to lack a pattern: "--hide" as the last argument with nothing after it, and
  // "--hide=" with an empty value. The option must therefore stay last in args.
  for (const char* hide : {"--hide", "--hide="}) {
    // The program should exit with the usage error, so the launch must not wait for a window.
    auto app = e2e::launch({.args = {"--distinct", hide}, .wait_for_window = false});
    EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(2)) << hide;
    const std::string err = app->process.stderr_text();
    // Compares the first line with its newline. If there is none, npos + 1 is 0 and the empty
    // string fails the comparison.
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), "error: --hide needs a pattern\n") << hide;
    // The leading newline ties the heading to the start of a line, and the text also requires
    // --distinct to be the first option under it.
    EXPECT_NE(err.find("\napp options:\n  --distinct "), std::string::npos) << err;
    EXPECT_EQ(app->process.stdout_text(), "");
  }
}

}  // namespace
