/*
 * Runs the program with --console or --json and compares its output, exit status and timing with
 * fixed texts, with the fixture's files or with what a windowed run prints. run_headless covers
 * runs that end by themselves; tests that send a signal or change sensors meanwhile use
 * launch_headless and keep the process in hand. Tests that mount a tree begin with the skip macro,
 * since the launch depends on that mount. Where exact timing cannot be had, the checks accept a
 * range.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <cmath>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/csv_log.h"
#include "tests/e2e/harness/e2e.h"
#include "tests/support/sysfs_tree.h"
#include "tests/support/console_texts.h"

// Runs without a window (--console, --json) of the real program with DISPLAY unset, over
// fixture trees shown as /sys/class.
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using console_texts::table_header;
using console_texts::no_sensor_report;
const std::string usage_first_line = "usage: heatstrip [common options] [app options]\n";

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// args is taken by value, so the caller's list stays as it was and the extra arguments go at the
// end.
std::vector<std::string> with(std::vector<std::string> args, const std::vector<std::string>& more) {
  args.insert(args.end(), more.begin(), more.end());
  return args;
}

// A run that needs no display: DISPLAY is not even set.
std::unique_ptr<e2e::RunningApp> launch_headless(const std::vector<std::string>& args,
                                                 const std::string& fixture,
                                                 const std::string& working_dir = {}) {
  return e2e::launch({.args = args,
                      .unset_env = {"DISPLAY"},
                      .sysfs_fixture = fixture,
                      .working_dir = working_dir,
                      .wait_for_window = false});
}

// Everything a finished run leaves behind, copied out so that it outlives the process object.
struct Finished {
  e2e::ExitStatus status;
  std::string out;
  std::string err;
  double seconds;
};

Finished run_headless(const std::vector<std::string>& args, const std::string& fixture,
                      std::chrono::milliseconds timeout = 15s) {
  // The clock starts before the launch, so seconds includes the program's start-up. Lower bounds
  // on it hold regardless, and upper bounds need room for it.
  Clock::time_point start = Clock::now();
  auto app = launch_headless(args, fixture);
  e2e::ExitStatus status = app->process.wait_for_exit(timeout);
  return {status, app->process.stdout_text(), app->process.stderr_text(), seconds_since(start)};
}

// What the window's run prints for the same tree and numbers, up to its summary line.
std::string window_run_table(const std::vector<std::string>& args, const std::string& fixture) {
  auto app = e2e::launch({.args = args, .sysfs_fixture = fixture});
  if (!app->has_window()) return "(no window)";
  Clock::time_point deadline = Clock::now() + 15s;
  std::string table;
  for (;;) {
    table = app->process.stdout_text();
    // Either text closes a report: the first ends the summary below a table, the second the
    // message for a tree without sensors. Waiting for the closing words avoids returning half a
    // table.
    if (table.find(" time(s)\n") != table.npos || table.find("nothing is wrong.\n") != table.npos) break;
    if (Clock::now() > deadline) {
      ADD_FAILURE() << "the window's run printed no table";
      break;
    }
    std::this_thread::sleep_for(20ms);
  }
  // The window stays open after its run, so it has to be asked to close before an exit status can
  // be checked.
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  return table;
}

nlohmann::json parse_json(const std::string& text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const std::exception& error) {
    ADD_FAILURE() << "not one JSON document: " << error.what() << "\n" << text;
    // The empty value is JSON null, which callers can test for; the failure is already recorded
    // with the text that did not parse.
    return {};
  }
}

/* The table: the same bytes as the window's run */

struct TreeCase {
  const char* name;
  std::string fixture;  // a directory holding class/
  std::vector<std::string> choice = {};  // which sensors, under which names
};

// GoogleTest finds this overload by argument type and shows the case's name in its messages
// instead of a dump of the struct.
void PrintTo(const TreeCase& c, std::ostream* out) { *out << c.name; }

class SameTableAsTheWindow : public testing::TestWithParam<TreeCase> {};

TEST_P(SameTableAsTheWindow, ForTheSameTreeAndNumbers) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  // Three readings without a pause keep both runs short. Both get the same arguments, apart from
  // --console, so a difference in the bytes can come from the way of running alone.
  const std::vector<std::string> args = with({"--samples", "3", "--every", "0"}, GetParam().choice);
  const std::string window_table = window_run_table(args, GetParam().fixture);
  Finished console = run_headless(with({"--console"}, args), GetParam().fixture);
  EXPECT_EQ(console.status, e2e::exited_with(0));
  EXPECT_EQ(console.out, window_table);
  EXPECT_EQ(console.err, "");
}

// The cases include a tree without sensors and both spellings of --hide, with a separate value and
// with an equals sign. The last function turns each case's name into the test's name, so names
// have to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Trees, SameTableAsTheWindow,
    testing::Values(TreeCase{"two_zones", project_fixture("sysfs/two_zones")},
                    TreeCase{"gallery", project_fixture("sysfs/gallery")},
                    TreeCase{"assorted", project_fixture("sysfs/assorted")},
                    TreeCase{"no_sensor", project_fixture("sysfs/empty")},
                    TreeCase{"laptop_distinct", project_fixture("sysfs/real/laptop-amd-k10temp-acpitz-iwlwifi"),
                             {"--distinct"}},
                    TreeCase{"desktop_distinct_hidden", project_fixture("sysfs/real/desktop-amd-x570-amdgpu"),
                             {"--distinct", "--hide", "nct6798 PCH_*", "--hide=*AUXTIN*"}},
                    TreeCase{"desktop_hidden", project_fixture("sysfs/real/desktop-amd-x570-amdgpu"),
                             {"--hide", "AUXTIN*"}}),
    [](const testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

TEST(Console, DefaultRunIsFiveReadingsASecondApart) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  Finished run = run_headless({"--console"}, project_fixture("sysfs/gallery"));
  EXPECT_EQ(run.status, e2e::exited_with(0));
  EXPECT_EQ(run.out, console_texts::gallery_table_5);
  // Five readings have four gaps between them, 4 s in all; the bound leaves a tenth of a second
  // for timer differences.
  EXPECT_GE(run.seconds, 3.9) << "four waits of a second";
  EXPECT_EQ(run.err, "");
}

TEST(Console, IntervalZeroTakesEveryReadingAtOnce) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  Finished run = run_headless({"--console", "--samples", "3", "--every", "0"},
                              project_fixture("sysfs/two_zones"));
  EXPECT_EQ(run.status, e2e::exited_with(0));
  // A history without any change draws the same middle bar for each reading, whatever the
  // temperature: 40 and 60 degrees look alike.
  EXPECT_EQ(run.out, table_header +
                         "x86_pkg_temp           40.0C   40.0C   40.0C  ▅▅▅\n"
                         "Composite              60.0C   60.0C   60.0C  ▅▅▅\n"
                         "2 zone(s) sampled 3 time(s)\n");
  EXPECT_LT(run.seconds, 2.0) << "nothing to wait for";
}

// The first zone's reading changes half-way between due times: 40 before the start, then
// 41, 42, 43, 44 at 0.5, 1.5, 2.5 and 3.5 s. Readings on the one-second grid record
// 40..44; a reading taken late or early records a neighbour.
TEST(Console, ReadingsStayOnTheOneSecondGrid) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SysfsTree tree(project_fixture("sysfs/two_zones"));
  const std::string sensor = "class/thermal/thermal_zone0/temp";
  tree.write(sensor, "40000\n");
  // Taken before the launch, so the changes below run slightly ahead of the program's own clock.
  // The half second between a change and the nearest reading absorbs the start-up time.
  Clock::time_point start = Clock::now();
  auto app = launch_headless({"--console", "--samples", "5", "--every", "1"}, tree.root());
  for (int value = 41; value <= 44; ++value) {
    // Sleeping until an absolute time keeps the cost of the writes from adding up: 41 is due at
    // 500 ms, 42 at 1500 ms and 44 at 3500 ms.
    std::this_thread::sleep_until(start + std::chrono::milliseconds(500 + 1000 * (value - 41)));
    tree.write(sensor, std::to_string(value * 1000) + "\n");
  }
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  const double ended = seconds_since(start);
  EXPECT_GE(ended, 3.9);
  EXPECT_LE(ended, 6.0) << "the readings fell behind";
  // The columns hold the last, lowest and highest reading. The bars fit a scale of eight heights
  // from 40 to 44: (value - 40) / 4 * 7 gives 0, 1.75, 3.5, 5.25 and 7, which round to heights 0,
  // 2, 4, 5 and 7.
  EXPECT_EQ(app->process.stdout_text(), table_header +
                                            "x86_pkg_temp           44.0C   40.0C   44.0C  ▁▃▅▆█\n"
                                            "Composite              60.0C   60.0C   60.0C  ▅▅▅▅▅\n"
                                            "2 zone(s) sampled 5 time(s)\n");
}

/* JSON */

// The value a sensor file of the fixture holds, in degrees C.
double file_celsius(const std::string& fixture, const std::string& sysfs_path) {
  const std::string prefix = "/sys/class/";
  EXPECT_EQ(sysfs_path.compare(0, prefix.size(), prefix), 0) << sysfs_path;
  // The program reports the path it saw, below /sys/class; swapping that prefix for the fixture's
  // class/ finds the same file from outside the mount. A file holding 38850 gives 38.85.
  return std::stol(read_whole_file(fixture + "/class/" + sysfs_path.substr(prefix.size()))) / 1000.0;
}

TEST(Json, ADocumentWithTheValuesOfTheFiles) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const std::string fixture = project_fixture("sysfs/gallery");
  Finished run = run_headless({"--json", "--samples", "4", "--every", "0"}, fixture);
  EXPECT_EQ(run.status, e2e::exited_with(0));
  EXPECT_EQ(run.err, "");
  const nlohmann::json doc = parse_json(run.out);
  EXPECT_EQ(doc["samples"], 4);
  EXPECT_EQ(doc["interval_s"], 0);
  // The order matters as well as the names, because the loop compares by index.
  const std::vector<std::string> names = {"x86_pkg_temp", "acpitz", "iwlwifi_1", "Package id 0",
                                          "Core 0", "Core 1", "Composite"};
  // A fatal check, since the loop below indexes the list by the number of names.
  ASSERT_EQ(doc["zones"].size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    const nlohmann::json& zone = doc["zones"][i];
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(zone["name"], names[i]);
    // The expected value is read from the file the document itself names, so a wrong path shows up
    // as well as a wrong number.
    const double celsius = file_celsius(fixture, zone["path"]);
    // The files do not change during the run, so the four readings, the current value and both
    // extremes have to be the same number.
    EXPECT_EQ(zone["readings"], std::vector<double>(4, celsius));
    EXPECT_EQ(zone["current"], celsius);
    EXPECT_EQ(zone["min"], celsius);
    EXPECT_EQ(zone["max"], celsius);
  }
  // Unrounded: the drive's 38.85 C, which the table shows as 38.9.
  EXPECT_EQ(doc["zones"][6]["current"], 38.85);
}

TEST(Json, NoSensorIsAnEmptyListAndNothingElse) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  Finished run = run_headless({"--json"}, project_fixture("sysfs/empty"));
  EXPECT_EQ(run.status, e2e::exited_with(0));
  // The default count and interval are still reported, and hottest is null because there is no
  // zone to choose.
  EXPECT_EQ(run.out, "{\"samples\":5,\"interval_s\":1,\"hottest\":null,\"zones\":[]}\n");
  EXPECT_EQ(run.err, "");
}

TEST(Console, NoSensorGivesTheTwoLines) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  Finished run = run_headless({"--console"}, project_fixture("sysfs/empty"));
  EXPECT_EQ(run.status, e2e::exited_with(0));
  EXPECT_EQ(run.out, no_sensor_report);
  // A default run with sensors takes about 4 s, so ending sooner shows that no time is spent
  // waiting for readings that cannot come.
  EXPECT_LT(run.seconds, 2.0);
}

// There are sensors, and the command line hid every one of them: said as that, on
// standard error beside the JSON document, and still a finished run.
TEST(Headless, EverySensorHiddenIsSaidSo) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const std::string line = "heatstrip: all 7 sensors are hidden by --hide\n";
  struct Case {
    std::vector<std::string> args;
    std::string out;
    std::string err;
  };
  // With --console the line takes the place of the table on standard output. With --json it goes
  // to standard error, because standard output has to stay a single document.
  const Case cases[] = {
      {{"--console", "--hide", "*"}, line, ""},
      {{"--console", "--distinct", "--hide", "*"}, line, ""},
      {{"--json", "--hide=*"}, "{\"samples\":5,\"interval_s\":1,\"hottest\":null,\"zones\":[]}\n", line},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    Finished run = run_headless(c.args, project_fixture("sysfs/gallery"));
    EXPECT_EQ(run.status, e2e::exited_with(0));
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

// Label and type files hold whatever bytes a driver wrote; a directory name may too.
TEST(Json, HostileNamesAndPathsStillParse) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SysfsTree tree;
  struct Name {
    std::string file;  // relative to the tree
    std::string bytes;
    std::string parsed;
  };
  // The directory name holds a quote, a backslash and the byte 0xff, which occurs nowhere in
  // UTF-8. The first two need escaping in JSON and the last has to be replaced.
  const std::string odd_dir = "class/hwmon/hwmon0\"q\\\xff";
  // Each entry pairs the raw bytes with the name after parsing. The final newline goes but a
  // carriage return stays, and valid UTF-8 passes unchanged. The bytes 0xff and 0xfe become one
  // replacement character each, while the cut-off sequence 0xe2 0x82 becomes a single one.
  const std::vector<Name> names = {
      {"class/thermal/thermal_zone0/type", "say \"hi\"\n", "say \"hi\""},
      {"class/thermal/thermal_zone1/type", "back\\slash\n", "back\\slash"},
      {"class/thermal/thermal_zone2/type", "bell\x07\x1b[31mred\r\n", "bell\x07\x1b[31mred\r"},
      {"class/thermal/thermal_zone3/type", "bad\xff\xfe utf8\n", "bad\xef\xbf\xbd\xef\xbf\xbd utf8"},
      {"class/thermal/thermal_zone4/type", "Température\n", "Température"},
      {odd_dir + "/temp1_label", "cut \xe2\x82\n", "cut \xef\xbf\xbd"},
  };
  for (size_t i = 0; i < names.size(); ++i) {
    std::string dir = names[i].file.substr(0, names[i].file.rfind('/'));
    // The first five entries are thermal zones, whose reading is in temp; the last is a hwmon
    // sensor with temp1_input beside its label. Readings rise from 40000 to 45000, so each name
    // can be matched to its own sensor.
    tree.write(dir + (i < 5 ? "/temp" : "/temp1_input"), std::to_string(40000 + 1000 * i) + "\n");
    tree.write(names[i].file, names[i].bytes);
  }
  // One reading is enough here, as the names are the subject and not the history.
  Finished run = run_headless({"--json", "--samples", "1"}, tree.root());
  EXPECT_EQ(run.status, e2e::exited_with(0));
  const nlohmann::json doc = parse_json(run.out);
  ASSERT_EQ(doc["zones"].size(), names.size());
  for (size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(doc["zones"][i]["name"], names[i].parsed) << i;
    EXPECT_EQ(doc["zones"][i]["current"], 40.0 + double(i));
  }
  EXPECT_EQ(doc["zones"][5]["path"], "/sys/class/hwmon/hwmon0\"q\\\xef\xbf\xbd/temp1_input");

  // The table shows control bytes and bytes that are not UTF-8 escaped, as the window's
  // run prints it: nothing reaches the terminal that it would obey.
  Finished console = run_headless({"--console", "--samples", "1"}, tree.root());
  // Both runs read the same tree, so the escaping is compared across the whole table before single
  // names are looked at.
  EXPECT_EQ(console.out, window_run_table({"--samples", "1"}, tree.root()));
  // The leading newline and the trailing space pin the name to the whole first column, so no raw
  // byte can hide beside the escaped ones.
  EXPECT_NE(console.out.find("\nbell\\x07\\x1b[31mred\\x0d "), std::string::npos) << console.out;
  EXPECT_NE(console.out.find("\nbad\\xff\\xfe utf8 "), std::string::npos) << console.out;
  // The whole output is searched, not just the name column. The newline is left out of the list
  // because the table needs it.
  for (const char control : {'\x07', '\x1b', '\r'}) EXPECT_EQ(console.out.find(control), std::string::npos);
}

/* Stopping */

struct StopCase {
  const char* name;
  int signal;
  bool json;
};

void PrintTo(const StopCase& c, std::ostream* out) { *out << c.name; }

class StopMidRun : public testing::TestWithParam<StopCase> {};

// The bar is several bytes long in UTF-8, so the string constructor that repeats one char cannot
// do this.
std::string repeated(const std::string& glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += glyph;
  return text;
}

// Readings at 0, 1 and 2 s, then the signal at 2.5 s: three readings, give or take one
// on a slow machine.
TEST_P(StopMidRun, ReportsTheReadingsSoFar) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const StopCase& c = GetParam();
  // Ten readings a second apart would take 9 s. The signal comes at 2.5 s and the exit has to
  // follow within 3 s, so a run that ignored the signal would be caught.
  auto app = launch_headless({c.json ? "--json" : "--console", "--samples", "10", "--every", "1"},
                             project_fixture("sysfs/two_zones"));
  std::this_thread::sleep_for(2500ms);
  app->process.send_signal(c.signal);
  EXPECT_EQ(app->process.wait_for_exit(3s), e2e::exited_with(0)) << "a stop ends the run at once";
  // The notice goes where it does not disturb the report: to standard error beside JSON, and below
  // the table otherwise. The match results point into this string, so it has to live as long as
  // they are used.
  const std::string& stopped_stream = c.json ? app->process.stderr_text() : app->process.stdout_text();
  std::smatch stopped;
  const std::regex stopped_line("heatstrip: stopped after ([0-9]+) of 10 samples\n$");
  ASSERT_TRUE(std::regex_search(stopped_stream, stopped, stopped_line)) << stopped_stream;
  // The program's own count is used from here on, so the exact comparisons below hold whether two,
  // three or four readings were made.
  const int taken = std::stoi(stopped[1]);
  EXPECT_GE(taken, 2);
  EXPECT_LE(taken, 4);
  if (c.json) {
    const nlohmann::json doc = parse_json(app->process.stdout_text());
    // samples is the number asked for, not the number taken; how many were taken shows in the
    // length of readings.
    EXPECT_EQ(doc["samples"], 10);
    EXPECT_EQ(doc["zones"][0]["readings"], std::vector<double>(size_t(taken), 40.0));
    EXPECT_EQ(doc["zones"][1]["readings"], std::vector<double>(size_t(taken), 60.0));
    // Standard error must hold the matched notice and nothing more.
    EXPECT_EQ(app->process.stderr_text(), stopped.str());
  } else {
    // The table is complete despite the stop: the summary counts the readings made and the notice
    // follows as the last line.
    EXPECT_EQ(app->process.stdout_text(),
              table_header + "x86_pkg_temp           40.0C   40.0C   40.0C  " + repeated("▅", taken) +
                  "\nComposite              60.0C   60.0C   60.0C  " + repeated("▅", taken) + "\n2 zone(s) sampled " +
                  std::to_string(taken) + " time(s)\n" + stopped.str());
    EXPECT_EQ(app->process.stderr_text(), "");
  }
}

INSTANTIATE_TEST_SUITE_P(Signals, StopMidRun,
                         testing::Values(StopCase{"console_sigterm", SIGTERM, false},
                                         StopCase{"console_sigint", SIGINT, false},
                                         StopCase{"json_sigterm", SIGTERM, true}),
                         [](const testing::TestParamInfo<StopCase>& info) { return info.param.name; });

// The report waits for its reader, as any filter's output does, but a stop signal ends
// a run whose reader never comes: the report could not be written, status 1.
TEST(UnreadStandardOutput, AStopStillEndsARunWithoutAWindow) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SysfsTree tree;
  // The report has to be larger than the single page the unread pipe holds, or the write would
  // succeed and there would be nothing to interrupt.
  add_many_sensors(tree);
  for (const char* report : {"--console", "--json"}) {
    SCOPED_TRACE(report);
    auto app = e2e::launch({.args = {report, "--distinct", "--samples", "64", "--every", "0"},
                            .unset_env = {"DISPLAY"},
                            .sysfs_fixture = tree.root(),
                            .wait_for_window = false,
                            .unread_stdout = true});
    // Without a pause between readings the run would be over almost at once, so still running
    // after half a second means that it is stuck in the write.
    ASSERT_TRUE(app->process.still_running_after(500ms)) << "8 kB of report cannot go into a page";
    app->process.send_signal(SIGTERM);
    // The status is 1 and not the 0 of other stopped runs, because this time the report was lost.
    EXPECT_EQ(app->process.wait_for_exit(5s), e2e::exited_with(1));
    EXPECT_EQ(app->process.stderr_text(), "heatstrip: cannot write the report to standard output\n");
  }
}

/* Bad values */

struct BadCase {
  std::vector<std::string> args;
  std::string message;
};

// The cases cover the values just outside each range (0 and 65, -1 and 3601), trailing letters, a
// fraction, a missing or empty value, and options that do not go together. One --samples case and
// one --every case name no report, so the window's run is held to the same rules.
TEST(Options, BadValuesAreUsageErrors) {
  const BadCase cases[] = {
      {{"--console", "--samples", "0"}, "invalid --samples '0' (want a whole number, 1..64)"},
      {{"--console", "--samples", "65"}, "invalid --samples '65' (want a whole number, 1..64)"},
      {{"--json", "--samples=5x"}, "invalid --samples '5x' (want a whole number, 1..64)"},
      {{"--samples", "-3"}, "invalid --samples '-3' (want a whole number, 1..64)"},
      {{"--console", "--samples"}, "--samples needs N"},
      {{"--console", "--samples="}, "--samples needs N"},
      {{"--console", "--every", "-1"}, "invalid --every '-1' (want whole seconds, 0..3600)"},
      {{"--console", "--every", "3601"}, "invalid --every '3601' (want whole seconds, 0..3600)"},
      {{"--json", "--every=1.5"}, "invalid --every '1.5' (want whole seconds, 0..3600)"},
      {{"--every"}, "--every needs seconds"},
      {{"--console", "--screenshot", "shot.png"}, "--screenshot needs a window"},
      {{"--geometry", "800x600", "--json"}, "--geometry needs a window"},
      {{"--console", "--fullscreen"}, "--fullscreen needs a window"},
      {{"--console", "--json"}, "--console and --json exclude each other"},
  };
  for (const BadCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    // The empty fixture leaves the machine's own sensors in place. Nothing is mounted, so this
    // test needs no skip.
    Finished run = run_headless(c.args, "");
    EXPECT_EQ(run.status, e2e::exited_with(2));
    // Just the first line is compared, newline included. Without any newline, npos + 1 wraps round
    // to 0, the substring is empty and the check fails as it should.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n') + 1), "error: " + c.message + "\n");
    EXPECT_NE(run.err.find(usage_first_line), std::string::npos) << "the usage text follows";
    EXPECT_EQ(run.out, "");
  }
}

// In the window, --samples and --every are the Count and Interval entries' first texts.
TEST(Options, SetTheWindowsFirstRun) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch({.args = {"--samples", "2", "--every", "0"},
                          .sysfs_fixture = project_fixture("sysfs/two_zones")});
  ASSERT_TRUE(app->has_window());
  // The limit tells the options from the defaults: five readings a second apart would need about 4
  // s, and the summary would say 5.
  ASSERT_TRUE(app->process.wait_for_stdout("2 zone(s) sampled 2 time(s)\n", 3s))
      << "two readings at once";
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
}

/* Logging */

struct LoggingCase {
  const char* name;
  const char* report;
  bool stop;  // SIGTERM mid-run rather than the run's own end
};

void PrintTo(const LoggingCase& c, std::ostream* out) { *out << c.name; }

class LoggingWithoutAWindow : public testing::TestWithParam<LoggingCase> {};

// Rows at --interval while the run lasts, and one shutdown row as the last line.
TEST_P(LoggingWithoutAWindow, WritesRowsAndOneShutdownRow) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const LoggingCase& c = GetParam();
  ScratchDir dir;
  const std::string log = dir.file("run.csv");
  // A run of 3 readings ends by itself after 2 s. One of 30 would need 29 s, so the signal is sure
  // to arrive in the middle.
  auto app = launch_headless({c.report, "--samples", c.stop ? "30" : "3", "--every", "1", "--logging", log,
                              "--interval", "0.5"},
                             project_fixture("sysfs/gallery"));
  if (c.stop) {
    // Waiting for rows rather than for a fixed time makes sure that logging is under way before
    // the stop, however slow the machine is.
    ASSERT_TRUE(e2e::wait_for_log_rows(log, "sample", 4));
    app->process.send_signal(SIGTERM);
  }
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  const std::vector<std::string> lines = e2e::log_lines(log);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "timestamp,app,event,max_temp_millic,battery_percent");
  // The shutdown row has to be there after a signal too, not just after a normal end.
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(lines));
  const int rows = e2e::count_rows(lines, "sample");
  // A 2 s run with rows every 0.5 s: at 0, 0.5, 1, 1.5 and 2 s, give or take the last.
  if (!c.stop) {
    EXPECT_GE(rows, 4);
    EXPECT_LE(rows, 6);
  }
  for (const std::string& line : lines) {
    // The header line parses as a row whose event is the word event, so this test passes over it
    // and over the shutdown row.
    if (e2e::parse_log_row(line).event == "sample") {
      // The two values are the columns after event: the highest temperature in thousandths of a
      // degree, here 54.0 C, and the battery's percentage.
      EXPECT_EQ(e2e::parse_log_row(line).values, (std::vector<std::string>{"54000", "87"}));
    }
  }
  const std::string out = app->process.stdout_text();
  if (std::string(c.report) == "--json") {
    // parse_json gives null for text that does not parse, so this also fails on an empty report.
    EXPECT_FALSE(parse_json(out).is_null());
  } else {
    // Finding the header at position 0 means that the output starts with it; the rest depends on
    // the number of readings.
    EXPECT_EQ(out.rfind(table_header, 0), 0u) << out;
  }
}

INSTANTIATE_TEST_SUITE_P(Reports, LoggingWithoutAWindow,
                         testing::Values(LoggingCase{"console", "--console", false},
                                         LoggingCase{"json", "--json", false},
                                         LoggingCase{"console_stopped", "--console", true},
                                         LoggingCase{"json_stopped", "--json", true}),
                         [](const testing::TestParamInfo<LoggingCase>& info) { return info.param.name; });

// A run that ends at once, one reading without a pause, still logs its start: the row is
// written before the run can end, not left to the worker thread, which the end may beat.
// Many short runs append to one log, so each must leave exactly a sample row and then
// a shutdown row.
TEST(LoggingWithoutAWindow, EveryShortRunLogsItsStartThenItsEnd) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  constexpr int runs = 30;
  for (const char* report : {"--json", "--console"}) {
    SCOPED_TRACE(report);
    // Each report gets a log of its own, so the expected list starts afresh with one header.
    ScratchDir dir;
    const std::string log = dir.file("one.csv");
    for (int run = 0; run < runs; ++run) {
      Finished finished =
          run_headless({report, "--samples", "1", "--every", "0", "--logging", log},
                       project_fixture("sysfs/gallery"));
      EXPECT_EQ(finished.status, e2e::exited_with(0)) << finished.err;
    }
    std::vector<std::string> events;
    for (const std::string& line : e2e::log_lines(log))
      events.push_back(e2e::parse_log_row(line).event);
    // The header line contributes its own column name, and it appears once: later runs append
    // below it. With 30 runs the list has 1 + 30 * 2 = 61 entries, and a missing, doubled or
    // swapped row breaks the comparison.
    std::vector<std::string> expected = {"event"};
    for (int run = 0; run < runs; ++run) expected.insert(expected.end(), {"sample", "shutdown"});
    EXPECT_EQ(events, expected) << read_whole_file(log);
  }
}

TEST(LoggingWithoutAWindow, ARefusedLogEndsBeforeTheRun) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir dir;
  const std::string log = dir.file("other.csv");
  // This header lacks the last two columns the program writes, so appending would mix two formats
  // in one file.
  write_whole_file(log, "timestamp,app,event\n");
  Finished run = run_headless({"--console", "--logging", log}, project_fixture("sysfs/gallery"));
  EXPECT_EQ(run.status, e2e::exited_with(2));
  // Comparing the start alone leaves room for further text after the message.
  EXPECT_EQ(run.err.rfind("error: logging file " + log + " exists with different header", 0), 0u) << run.err;
  EXPECT_EQ(run.out, "");
  // The refused file has to keep its contents byte for byte, with neither a row added nor the
  // header replaced.
  EXPECT_EQ(read_whole_file(log), "timestamp,app,event\n");
}

}  // namespace
