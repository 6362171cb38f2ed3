#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/csv_log.h"
#include "tests/e2e/harness/e2e.h"
#include "tests/e2e/harness/log_checks.h"
#include "tests/e2e/harness/monitor_controls.h"
#include "tests/support/sysfs_tree.h"
#include "tests/support/console_texts.h"

// Sensor trees full of what real sensor files do wrong, each shown to the real program
// as /sys/class: it must skip what it cannot read when it discovers the sensors, repeat a
// sensor's first reading when a later one fails, keep its window answering and keep its
// log well formed. The program runs without privileges, as an ordinary user would.
namespace {

using namespace std::chrono_literals;
namespace controls = e2e::monitor_controls;

using console_texts::no_sensor_report;

// The console report of a run of five readings.
std::string five_reading_report(const std::vector<std::string>& rows) {
  std::string report = console_texts::table_header;
  for (const std::string& row : rows) report += row + "\n";
  return report + std::to_string(rows.size()) + " zone(s) sampled 5 time(s)\n";
}

std::string fault_tree(const std::string& name) {
  return project_fixture("sysfs/faults/" + name);
}

// A sensor that read the same value five times.
std::string steady_row(const std::string& name, double celsius) {
  char numbers[96];
  std::snprintf(numbers, sizeof numbers, " %6.1fC %6.1fC %6.1fC  ", celsius, celsius, celsius);
  std::string padded = name;
  padded.resize(std::max<std::size_t>(padded.size(), 20), ' ');
  return padded + numbers + "▅▅▅▅▅";
}

// The 32 that a run keeps of add_many_sensors' 200: every thermal zone in sorted path
// order (thermal_zone10 before thermal_zone2), then the first hwmon inputs in that order.
std::vector<std::string> many_sensors_rows() {
  std::vector<std::string> rows;
  for (int zone : {0, 1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 2, 3, 4, 5, 6, 7, 8, 9}) {
    rows.push_back(steady_row("zone" + std::to_string(zone), 30.0 + 0.1 * zone));
  }
  for (int input : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 1, 20}) {
    rows.push_back(steady_row("chip0_t" + std::to_string(input), 50.0 + 0.1 * input));
  }
  return rows;
}

// ---- Faults a repository cannot hold, made in the scratch copy ----
void make_fifos(SysfsTree& tree) {
  tree.make_fifo("class/thermal/thermal_zone0/temp");
  tree.make_silent_fifo("class/thermal/thermal_zone1/temp");
  tree.make_fifo("class/thermal/thermal_zone2/type");
  tree.make_silent_fifo("class/hwmon/hwmon0/temp1_label");
}

void lock_files(SysfsTree& tree) {
  tree.make_unreadable("class/thermal/thermal_zone0/temp");
  tree.make_unreadable("class/thermal/thermal_zone1/type");
  tree.make_unreadable("class/hwmon/hwmon0");
  tree.make_unreadable("class/power_supply/BAT0/capacity");
}

struct TreeCase {
  const char* name;
  std::string tree;                             // a directory holding class/; empty: an empty tree
  void (*prepare)(SysfsTree&) = nullptr;  // then it runs on a scratch copy
  std::string console;                          // standard output of the start-up run
  std::vector<std::string> logged;              // max_temp_millic, battery_percent of every row
  std::string said = {};                        // standard error: what the run cannot show
};

void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.name; }

std::vector<TreeCase> tree_cases() {
  return {
      {"empty_and_newline_files",
       fault_tree("empty_and_newline"),
       nullptr,
       no_sensor_report,
       {"", ""}},
      {"garbage",
       fault_tree("garbage"),
       nullptr,
       five_reading_report({
           "plus_crlf              41.0C   41.0C   41.0C  ▅▅▅▅▅",
           "hex                     0.0C    0.0C    0.0C  ▅▅▅▅▅",
           "leading_blanks        -45.0C  -45.0C  -45.0C  ▅▅▅▅▅",
           "two_numbers            48.0C   48.0C   48.0C  ▅▅▅▅▅",
       }),
       {"41000", ""}},
      {"huge_and_negative",
       fault_tree("huge_and_negative"),
       nullptr,
       five_reading_report({
           "beyond_32_bits       3892314.0C 3892314.0C 3892314.0C  ▅▅▅▅▅",
           "zero_kelvin          -273.1C -273.1C -273.1C  ▅▅▅▅▅",
           "long_max             9223372036854776.0C 9223372036854776.0C 9223372036854776.0C  ▅▅▅▅▅",
           "long_min             -9223372036854776.0C -9223372036854776.0C -9223372036854776.0C  ▅▅▅▅▅",
       }),
       {"9223372036854775807", ""}},
      {"sentinels",
       fault_tree("sentinels"),
       nullptr,
       five_reading_report({
           "temp_invalid         -274.0C -274.0C -274.0C  ▅▅▅▅▅",
           "enodata_trip         -32768.0C -32768.0C -32768.0C  ▅▅▅▅▅",
           "unconnected           127.0C  127.0C  127.0C  ▅▅▅▅▅",
           "disabled                0.0C    0.0C    0.0C  ▅▅▅▅▅",
           "0xffff_kelvin        65261.8C 65261.8C 65261.8C  ▅▅▅▅▅",
           "0_kelvin             -273.1C -273.1C -273.1C  ▅▅▅▅▅",
           "not_in_use           -128.0C -128.0C -128.0C  ▅▅▅▅▅",
       }),
       {"127000", ""}},
      {"directories_where_files_belong",
       fault_tree("temp_is_directory"),
       nullptr,
       five_reading_report({
           "beside                 47.0C   47.0C   47.0C  ▅▅▅▅▅",
           "thermal_zone           49.0C   49.0C   49.0C  ▅▅▅▅▅",
           "after                  48.0C   48.0C   48.0C  ▅▅▅▅▅",
       }),
       {"49000", ""}},
      {"fifos_that_never_deliver",
       fault_tree("fifo"),
       make_fifos,
       five_reading_report({
           "thermal_zone           46.0C   46.0C   46.0C  ▅▅▅▅▅",
           "hwmon                  50.0C   50.0C   50.0C  ▅▅▅▅▅",
       }),
       {"46000", ""}},
      {"unreadable_files",
       fault_tree("unreadable"),
       lock_files,
       five_reading_report({
           "thermal_zone           46.0C   46.0C   46.0C  ▅▅▅▅▅",
           "open                   48.0C   48.0C   48.0C  ▅▅▅▅▅",
       }),
       {"46000", "77"}},
      {"two_hundred_sensors",
       "",
       add_many_sensors,
       five_reading_report(many_sensors_rows()),
       {"31900", ""},
       "heatstrip: 168 more sensors not shown (a run holds 32); --distinct shows up to 256, --hide leaves some "
       "out\n"},
      {"captured_node_exporter",
       project_fixture("sysfs/node_exporter"),
       nullptr,
       five_reading_report({
           "cpu-thermal            12.4C   12.4C   12.4C  ▅▅▅▅▅",
           "Physical id 0          55.0C   55.0C   55.0C  ▅▅▅▅▅",
           "Core 0                 54.0C   54.0C   54.0C  ▅▅▅▅▅",
           "Core 1                 52.0C   52.0C   52.0C  ▅▅▅▅▅",
           "Core 2                 53.0C   53.0C   53.0C  ▅▅▅▅▅",
           "Core 3                 50.0C   50.0C   50.0C  ▅▅▅▅▅",
           "Physical id 0          55.0C   55.0C   55.0C  ▅▅▅▅▅",
           "Core 0                 54.0C   54.0C   54.0C  ▅▅▅▅▅",
           "Core 1                 52.0C   52.0C   52.0C  ▅▅▅▅▅",
           "Core 2                 53.0C   53.0C   53.0C  ▅▅▅▅▅",
           "Core 3                 50.0C   50.0C   50.0C  ▅▅▅▅▅",
           "hwmon                  57.0C   57.0C   57.0C  ▅▅▅▅▅",
           "foosensor              55.0C   55.0C   55.0C  ▅▅▅▅▅",
           "foosensor              54.0C   54.0C   54.0C  ▅▅▅▅▅",
           "hwmon                  55.0C   55.0C   55.0C  ▅▅▅▅▅",
           "hwmon                  56.0C   56.0C   56.0C  ▅▅▅▅▅",
       }),
       {"12376", "81"}},
      // Its hwmon inputs sit in hwmon0/device/, as hwmon0 has none of its own; seven of
      // them are empty. Its battery has no capacity file.
      {"captured_udev_thinkpad_2011",
       project_fixture("sysfs/udev-thinkpad-2011"),
       nullptr,
       five_reading_report({
           "acpitz                 46.0C   46.0C   46.0C  ▅▅▅▅▅",
           "acpitz                 47.0C   47.0C   47.0C  ▅▅▅▅▅",
           steady_row("hwmon", 49.0),
           steady_row("hwmon", 43.0),
           steady_row("hwmon", 46.0),
           steady_row("hwmon", 41.0),
           steady_row("hwmon", 33.0),
           steady_row("hwmon", 63.0),
           steady_row("hwmon", 35.0),
           steady_row("hwmon", 33.0),
           steady_row("hwmon", 35.0),
       }),
       {"47000", ""}},
      {"captured_telegraf_temp",
       project_fixture("sysfs/telegraf-temp"),
       nullptr,
       five_reading_report({
           "Composite              32.9C   32.9C   32.9C  ▅▅▅▅▅",
           "Sensor 1               32.9C   32.9C   32.9C  ▅▅▅▅▅",
           "Sensor 2               36.9C   36.9C   36.9C  ▅▅▅▅▅",
           "Composite              35.9C   35.9C   35.9C  ▅▅▅▅▅",
           "Sensor 1               35.9C   35.9C   35.9C  ▅▅▅▅▅",
           "Sensor 2               37.9C   37.9C   37.9C  ▅▅▅▅▅",
           "Tctl                   31.9C   31.9C   31.9C  ▅▅▅▅▅",
           "Tccd1                  30.8C   30.8C   30.8C  ▅▅▅▅▅",
       }),
       {"", ""}},
  };
}

std::string last_line(const std::string& text) {
  std::size_t start = text.rfind('\n', text.size() - 2);
  return start == std::string::npos ? text : text.substr(start + 1);
}

// Waits until `needle` shows up in the standard output past its first `offset` bytes.
bool output_after(const e2e::RunningApp& app, std::size_t offset, const std::string& needle,
                  std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (app.process.stdout_text().find(needle, offset) == std::string::npos) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class FaultTree : public testing::TestWithParam<TreeCase> {};

TEST_P(FaultTree, IsReportedByTheRulesWhileTheWindowKeepsAnswering) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const TreeCase& c = GetParam();
  std::optional<SysfsTree> copy;
  std::string root = c.tree;
  if (c.prepare || c.tree.empty()) {
    copy.emplace(c.tree);
    if (c.prepare) c.prepare(*copy);
    root = copy->root();
  }
  ScratchDir logs;
  const std::string log = logs.file("run.csv");

  auto app = e2e::launch({.args = {"--logging", log, "--interval", "0.5"},
                          .sysfs_fixture = root,
                          .without_privileges = true});
  ASSERT_TRUE(app->has_window());
  EXPECT_TRUE(app->process.wait_for_stdout(last_line(c.console), 20s));
  app->window.click(controls::selftest.x, controls::selftest.y);
  EXPECT_TRUE(app->process.wait_for_stdout(last_line(e2e::selftest_report)));
  EXPECT_EQ(app->process.stdout_text(), c.console + e2e::selftest_report);
  EXPECT_TRUE(app->window.viewable());

  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stderr_text(), c.said);
  std::vector<std::string> lines = e2e::log_lines(log);
  EXPECT_TRUE(e2e::is_well_formed_log(lines));
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(lines));
  std::vector<std::vector<std::string>> rows = e2e::sample_values(lines);
  EXPECT_FALSE(rows.empty());
  for (const std::vector<std::string>& values : rows) EXPECT_EQ(values, c.logged);
}

INSTANTIATE_TEST_SUITE_P(Corpus, FaultTree, testing::ValuesIn(tree_cases()),
                         [](const testing::TestParamInfo<TreeCase>& info) {
                           return info.param.name;
                         });

// While a run is live its sensors turn into every fault at once: each then repeats its
// first reading, a sensor that still reads shows its new value, and the log's worker
// reads past the same faults.
TEST(FaultsDuringARun, RepeatTheFirstReadingAndLeaveTheRunGoing) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SysfsTree tree(fault_tree("mid_run"));
  ScratchDir logs;
  const std::string log = logs.file("run.csv");
  auto app = e2e::launch({.args = {"--logging", log, "--interval", "0.2"},
                          .sysfs_fixture = tree.root(),
                          .without_privileges = true});
  ASSERT_TRUE(app->has_window());

  // A run of its own (5 readings, 1 s apart); the self-test's report shows that the
  // click has been handled, so its first reading was taken from the intact tree.
  app->window.click(controls::sample_now.x, controls::sample_now.y);
  app->window.click(controls::selftest.x, controls::selftest.y);
  ASSERT_TRUE(app->process.wait_for_stdout(last_line(e2e::selftest_report)));
  std::size_t run_output_starts = app->process.stdout_text().size();

  // Rewritten first: from now on it is the hottest zone the log sees.
  tree.write("class/thermal/thermal_zone0/temp", "45000\n");
  tree.make_silent_fifo("class/thermal/thermal_zone1/temp");
  tree.make_unreadable("class/thermal/thermal_zone2/temp");
  tree.write("class/thermal/thermal_zone3/temp", "garbage\n");
  tree.write("class/thermal/thermal_zone4/temp", "");
  tree.make_directory("class/thermal/thermal_zone5/temp");
  tree.remove("class/hwmon/hwmon1");

  const std::string run_report = five_reading_report({
      "rewritten              45.0C   40.0C   45.0C  ▁████",
      "to_fifo                41.0C   41.0C   41.0C  ▅▅▅▅▅",
      "to_unreadable          42.0C   42.0C   42.0C  ▅▅▅▅▅",
      "to_garbage             43.0C   43.0C   43.0C  ▅▅▅▅▅",
      "to_empty               44.0C   44.0C   44.0C  ▅▅▅▅▅",
      "to_directory           39.0C   39.0C   39.0C  ▅▅▅▅▅",
      "untouched              50.0C   50.0C   50.0C  ▅▅▅▅▅",
      "removed_chip           51.0C   51.0C   51.0C  ▅▅▅▅▅",
  });
  EXPECT_TRUE(output_after(*app, run_output_starts, "time(s)\n", 15s));
  app->window.click(controls::selftest.x, controls::selftest.y);
  EXPECT_TRUE(output_after(*app, run_output_starts, "selftest: ok", 10s));
  EXPECT_EQ(app->process.stdout_text().substr(run_output_starts),
            run_report + e2e::selftest_report);

  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  std::vector<std::string> lines = e2e::log_lines(log);
  EXPECT_TRUE(e2e::is_well_formed_log(lines));
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(lines));
  // The hottest zone before the changes, then the rewritten one: nothing else, in order.
  std::vector<std::vector<std::string>> rows = e2e::sample_values(lines);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"45000", ""}));
  bool rewritten_seen = false;
  for (const std::vector<std::string>& values : rows) {
    rewritten_seen = rewritten_seen || values[0] == "45000";
    EXPECT_EQ(values, (std::vector<std::string>{rewritten_seen ? "45000" : "44000", ""}));
  }
}

}  // namespace
