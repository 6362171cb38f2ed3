/*
 * Starts the real program on a sysfs tree, either a driver fixture or files written by the test,
 * and compares what comes out with exact text. Most tests go through run_without_display, which
 * blocks until the process ends and hands back its status and both streams; only the window test
 * keeps the process running and polls its X properties. A tree or scratch directory is a local
 * declared before the run, so it outlives the process that reads it. Whatever happens outside the
 * test's control, such as an alarm command's output or a window property, is polled against a
 * deadline, and the last value seen goes into the assertion.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/e2e.h"

// The machine's limits in the real program: --check's line and status, the levels in JSON
// and in --distinct's table, --limit, --fahrenheit, --on-alarm, and the window's urgency
// hint and status line, over the limit fixtures of real drivers.
namespace {

using namespace std::chrono_literals;

struct Finished {
  e2e::ExitStatus status;
  std::string out;
  std::string err;
};

// Blocks for up to 15 s until the program ends, so it suits only arguments that make it finish by
// itself, such as --check or a --samples count. DISPLAY is removed and no window is waited for,
// which keeps these runs independent of an X server. An empty working_dir is the default; the
// alarm test passes one because its command writes to a relative path.
Finished run_without_display(const std::vector<std::string>& args, const std::string& tree,
                             const std::string& working_dir = {}) {
  auto app = e2e::launch({.args = args,
                          .unset_env = {"DISPLAY"},
                          .sysfs_fixture = tree,
                          .working_dir = working_dir,
                          .wait_for_window = false});
  // The exit is awaited before either stream is read, so the texts belong to a finished run.
  e2e::ExitStatus status = app->process.wait_for_exit(15s);
  return {status, app->process.stdout_text(), app->process.stderr_text()};
}

std::string limits_tree(const std::string& driver) { return fixture_tree("limits/" + driver); }

// coretemp (max 84, crit 100 on every input) with Core 0, its temp2, reading `millic`.
struct HotCoretemp {
  explicit HotCoretemp(const std::string& millic) : tree(limits_tree("coretemp")) {
    // The driver's other inputs keep their fixture values, of which the highest is 55 C, so a hot
    // Core 0 is the only sensor over a limit.
    tree.write("class/hwmon/hwmon0/temp2_input", millic + "\n");
  }
  SysfsTree tree;
};

/* --check */

struct CheckCase {
  const char* name;
  std::string core0_millic;  // empty: the empty tree
  std::vector<std::string> args;
  int status;
  // The expected stdout without its final newline. Empty means a usage error: nothing on stdout
  // and an "error: " message on stderr, while for any other case stderr must be empty.
  std::string line;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages in place of the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* out) { *out << c.name; }

class Check : public testing::TestWithParam<CheckCase> {};

TEST_P(Check, PrintsOneLineAndExitsWithItsStatus) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const CheckCase& c = GetParam();
  // Built only for cases that name a temperature; held outside the if so that the tree still
  // exists when the program runs.
  std::optional<HotCoretemp> hot;
  SysfsTree empty;
  if (!c.core0_millic.empty()) hot.emplace(c.core0_millic);
  std::vector<std::string> args = {"--check"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  Finished run = run_without_display(args, hot ? hot->tree.root() : empty.root());
  EXPECT_EQ(run.status, e2e::exited_with(c.status));
  EXPECT_EQ(run.out, c.line.empty() ? "" : c.line + "\n");
  if (c.line.empty()) {
    EXPECT_NE(run.err.find("error: "), std::string::npos) << "a usage error says so: " << run.err;
  } else {
    EXPECT_EQ(run.err, "");
  }
}

// Cores 1 to 3 as every Celsius case without its own limits sees them, in the form
// 'name'=value;high;crit. The limit_override and fahrenheit cases spell out all five fields, since
// their names, limits or units differ.
const std::string cool_perfdata_tail = "'Core 1'=52;84;100 'Core 2'=53;84;100 'Core 3'=50;84;100";

// Exit statuses are 0 for OK, 1 for WARNING, 2 for CRITICAL and 3 for UNKNOWN, which includes
// wrong arguments. In limit_override, 120 F is (120 - 32) * 5 / 9 = 48.889 C: the message rounds
// it to 48.9 and the perfdata keeps three decimals. The glob starts with * because --distinct puts
// "coretemp " before the label, and Core 2 at 53 C is listed before Core 1 at 52 C. In fahrenheit,
// 101 C becomes 101 * 1.8 + 32 = 213.8 F. The names become part of the test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Statuses, Check,
    testing::Values(
        CheckCase{"ok", "54000", {}, 0,
                  "HEATSTRIP OK - 5 sensor(s), 5 with limits, none high; hottest Physical id 0 55.0 C | "
                  "'Physical id 0'=55;84;100 'Core 0'=54;84;100 " + cool_perfdata_tail},
        CheckCase{"warning", "90000", {}, 1,
                  "HEATSTRIP WARNING - Core 0 90.0 C (high 84 C) | 'Physical id 0'=55;84;100 'Core 0'=90;84;100 " +
                      cool_perfdata_tail},
        CheckCase{"critical", "101000", {}, 2,
                  "HEATSTRIP CRITICAL - Core 0 101.0 C (crit 100 C) | 'Physical id 0'=55;84;100 "
                  "'Core 0'=101;84;100 " + cool_perfdata_tail},
        CheckCase{"unknown_without_sensors", "", {}, 3, "HEATSTRIP UNKNOWN - no temperature sensor found"},
        CheckCase{"unknown_on_a_usage_error", "54000", {"--limit", "Core*:warm=80"}, 3, ""},
        CheckCase{"unknown_on_a_conflict", "54000", {"--json"}, 3, ""},
        // The user's own limit, in F, on the sensors its glob matches, by the name shown.
        CheckCase{"limit_override", "54000", {"--distinct", "--limit", "*Core [12]:high=120F", "--samples", "2",
                                              "--every", "0"},
                  1,
                  "HEATSTRIP WARNING - coretemp Core 2 53.0 C (high 48.9 C), coretemp Core 1 52.0 C (high 48.9 C) | "
                  "'coretemp Physical id 0'=55;84;100 'coretemp Core 0'=54;84;100 'coretemp Core 1'=52;48.889;100 "
                  "'coretemp Core 2'=53;48.889;100 'coretemp Core 3'=50;84;100"},
        CheckCase{"fahrenheit", "101000", {"--fahrenheit"}, 2,
                  "HEATSTRIP CRITICAL - Core 0 213.8 F (crit 212 F) | 'Physical id 0'=131;183.2;212 "
                  "'Core 0'=213.8;183.2;212 'Core 1'=125.6;183.2;212 'Core 2'=127.4;183.2;212 "
                  "'Core 3'=122;183.2;212"}),
    [](const testing::TestParamInfo<CheckCase>& info) { return info.param.name; });

// Limits the files leave out or that fail the checks are empty fields.
TEST(CheckFixtures, BogusLimitsAreEmptyPerfdataFields) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  // A sensor counts as having limits when either one survives: the amdgpu sensors have only crit,
  // yet all 3 count. The message rounds to one decimal while perfdata does not, so 36.85 appears
  // as 36.9 in the sentence.
  const std::pair<const char*, std::string> cases[] = {
      {"nvme", "HEATSTRIP OK - 3 sensor(s), 1 with limits, none high; hottest Sensor 2 36.9 C | "
               "'Composite'=32.85;81.85;84.85 'Sensor 1'=32.85;; 'Sensor 2'=36.85;;"},
      {"amdgpu", "HEATSTRIP OK - 3 sensor(s), 3 with limits, none high; hottest mem 56.0 C | "
                 "'edge'=52;;100 'junction'=54;;110 'mem'=56;;100"},
      {"acpitz", "HEATSTRIP OK - 1 sensor(s), 1 with limits, none high; hottest acpitz 37.0 C | 'acpitz'=37;80;100"},
      {"iwlwifi", "HEATSTRIP OK - 1 sensor(s), 0 with limits, none high; hottest iwlwifi_1 42.0 C | 'iwlwifi_1'=42;;"},
  };
  for (const auto& [driver, line] : cases) {
    Finished run = run_without_display({"--check"}, limits_tree(driver));
    // Having no usable limit at all, as with iwlwifi, is still OK and not UNKNOWN.
    EXPECT_EQ(run.status, e2e::exited_with(0)) << driver;
    EXPECT_EQ(run.out, line + "\n") << driver;
  }
}

// A board chip's unconnected input reads 113 C: no temperature, so its limits make no
// WARNING nor CRITICAL of it, and its perfdata value is the convention's U.
TEST(CheckFixtures, AnImplausibleReadingIsNoWarningAndItsValueIsUnknown) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SysfsTree board;
  board.write("class/hwmon/hwmon0/name", "nct6798\n");
  board.write("class/hwmon/hwmon0/temp1_input", "40000\n");
  board.write("class/hwmon/hwmon0/temp1_label", "SYSTIN\n");
  board.write("class/hwmon/hwmon0/temp2_input", "113000\n");
  board.write("class/hwmon/hwmon0/temp2_label", "AUXTIN1\n");
  // 113 C is above both limits given here, so only the plausibility check keeps this run at status
  // 0. The reading is also passed over as hottest and left out of the "with limits" count, but the
  // sensor is still counted and its limits still printed.
  Finished run = run_without_display({"--check", "--limit", "AUXTIN1:high=80,crit=100"}, board.root());
  EXPECT_EQ(run.status, e2e::exited_with(0));
  EXPECT_EQ(run.out,
            "HEATSTRIP OK - 2 sensor(s), 0 with limits, none high; hottest SYSTIN 40.0 C | 'SYSTIN'=40;; "
            "'AUXTIN1'=U;80;100\n");
}

/* Levels in the reports */

nlohmann::json zones_of(const std::string& document) {
  try {
    return nlohmann::json::parse(document).at("zones");
  } catch (const std::exception& error) {
    ADD_FAILURE() << error.what() << "\n" << document;
    return nlohmann::json::array();
  }
}

TEST(LimitsInJson, KeptRejectedLevelsAndTheChipsOwnAlarms) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  HotCoretemp hot("101000");
  // Only temp2 gets the alarm file, so zones[0], which is temp1, must come out without a
  // kernel_alarm key.
  hot.tree.write("class/hwmon/hwmon0/temp2_crit_alarm", "1\n");
  Finished run = run_without_display({"--json", "--samples", "2", "--every", "0", "--fahrenheit"}, hot.tree.root());
  ASSERT_EQ(run.status, e2e::exited_with(0));
  const nlohmann::json zones = zones_of(run.out);
  // Must be fatal: zones is const, and indexing a const JSON array past its end is undefined.
  ASSERT_EQ(zones.size(), 5u);
  EXPECT_EQ(zones[1]["name"], "Core 0");
  EXPECT_EQ(zones[1]["current"], 101.0) << "JSON stays in C with --fahrenheit";
  EXPECT_EQ(zones[1]["limits"], nlohmann::json({{"high", 84.0}, {"crit", 100.0}}));
  EXPECT_EQ(zones[1]["level"], "crit");
  EXPECT_EQ(zones[1]["kernel_alarm"], nlohmann::json::parse(R"([{"flag": "crit_alarm", "latched": true}])"));
  EXPECT_EQ(zones[0]["level"], "normal");
  EXPECT_FALSE(zones[0].contains("kernel_alarm"));
  EXPECT_FALSE(zones[0].contains("rejected"));

  Finished nvme = run_without_display({"--json", "--samples", "1"}, limits_tree("nvme"));
  // Index 1 is again temp2, as the file names in "rejected" show. Uses at(), which throws if the
  // array is too short.
  const nlohmann::json sensor1 = zones_of(nvme.out).at(1);
  EXPECT_EQ(sensor1["limits"], nlohmann::json::object());
  EXPECT_EQ(sensor1["level"], "unknown");
  EXPECT_EQ(sensor1["rejected"], nlohmann::json::parse(R"([
      {"file": "temp2_min", "raw": -273150, "reason": "at or below absolute zero"},
      {"file": "temp2_max", "raw": 65261850, "reason": "at or above 150 C"}])"));

  // Boards that leave their limits at 0 set every alarm flag: none of it is believed.
  Finished board = run_without_display({"--json", "--samples", "1"}, limits_tree("nct6798"));
  // Stays null if no zone has the name; its "level" is then null too and the first check below
  // fails.
  nlohmann::json systin;
  for (const nlohmann::json& zone : zones_of(board.out)) {
    if (zone["name"] == "SYSTIN") systin = zone;
  }
  EXPECT_EQ(systin["level"], "unknown");
  EXPECT_FALSE(systin.contains("kernel_alarm"));
  EXPECT_TRUE(systin.contains("rejected"));
}

TEST(LimitsInTheConsole, DistinctShowsLimitsAndMarksTheDefaultTableOnlyItsUnit) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  HotCoretemp hot("101000");
  hot.tree.write("class/hwmon/hwmon0/temp3_input", "85000\n");
  Finished distinct = run_without_display({"--console", "--distinct", "--samples", "1"}, hot.tree.root());
  // The whole table is compared, so column widths count as well. Core 0 at 101 is over crit 100
  // and gets !!, Core 1 at 85 is over high 84 and gets a single !. With one sample, cur, min and
  // max are equal and the history is one block.
  EXPECT_EQ(distinct.out,
            "zone                       cur        min      max     high    crit  history\n"
            "coretemp Physical id 0   55.0C      55.0C    55.0C    84.0C  100.0C  ▅\n"
            "coretemp Core 0         101.0C !!  101.0C   101.0C    84.0C  100.0C  ▅\n"
            "coretemp Core 1          85.0C !    85.0C    85.0C    84.0C  100.0C  ▅\n"
            "coretemp Core 2          53.0C      53.0C    53.0C    84.0C  100.0C  ▅\n"
            "coretemp Core 3          50.0C      50.0C    50.0C    84.0C  100.0C  ▅\n"
            "5 zone(s) sampled 1 time(s)\n");
  // The same readings without --distinct: no limit columns and no marks, even for the two hot
  // cores.
  Finished plain = run_without_display({"--console", "--samples", "1", "--fahrenheit"}, hot.tree.root());
  EXPECT_EQ(plain.out,
            "zone                     cur     min     max  history\n"
            "Physical id 0         131.0F  131.0F  131.0F  ▅\n"
            "Core 0                213.8F  213.8F  213.8F  ▅\n"
            "Core 1                185.0F  185.0F  185.0F  ▅\n"
            "Core 2                127.4F  127.4F  127.4F  ▅\n"
            "Core 3                122.0F  122.0F  122.0F  ▅\n"
            "5 zone(s) sampled 1 time(s)\n");
}

/* --on-alarm */

std::vector<std::string> lines_of(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Reads the file at least once and returns what is there when 5 s have passed, so that a missing
// line shows up in the caller's comparison.
std::vector<std::string> wait_for_lines(const std::string& path, size_t count) {
  const auto deadline = std::chrono::steady_clock::now() + 5s;
  std::vector<std::string> lines;
  while ((lines = lines_of(path)).size() < count && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  return lines;
}

// Sensor names come from drivers: one that is shell code must stay a name.
TEST(OnAlarm, TheEventIsInTheEnvironmentAndNothingRunsFromASensorName) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SysfsTree tree;
  const std::pair<const char*, const char*> files[] = {
      // file          what it holds
      {"name", "evil"},
      {"temp1_label", "$(touch pwned1)"}, {"temp1_input", "95000"}, {"temp1_max", "90000"},
      {"temp2_label", "`touch pwned2`; touch pwned3 #"}, {"temp2_input", "45000"}, {"temp2_max", "90000"},
  };
  // The names hold two kinds of command substitution and a `;` separator, each of which would
  // create a file if a shell evaluated it.
  for (const auto& [file, text] : files) tree.write(std::string("class/hwmon/hwmon0/") + file, std::string(text) + "\n");
  ScratchDir work;
  // The variables are double-quoted and passed as arguments to %s, so the shell does not evaluate
  // their contents again and printf does not take them as a format. Appending keeps the lines of
  // both alarms.
  const std::string command =
      R"(printf '%s|%s|%s|%s\n' "$HEATSTRIP_SENSOR" "$HEATSTRIP_LEVEL" "$HEATSTRIP_CELSIUS" "$HEATSTRIP_LIMIT")"
      " >> events.txt";
  // Both at high, held for two readings: one alarm each.
  Finished run = run_without_display({"--console", "--samples", "3", "--every", "0", "--limit", "*touch pwned2*:high=40",
                                      "--on-alarm", command},
                                     tree.root(), work.path());
  EXPECT_EQ(run.status, e2e::exited_with(0));
  std::vector<std::string> events = wait_for_lines(work.file("events.txt"), 2);
  // Compared as sets because the order in which the two commands write is not part of the test.
  EXPECT_EQ(std::set<std::string>(events.begin(), events.end()),
            (std::set<std::string>{"$(touch pwned1)|high|95.000|90.000",
                                   "`touch pwned2`; touch pwned3 #|high|45.000|40.000"}));
  // Looked for only after the events have been awaited, and in the program's working directory,
  // where a relative touch would have put them.
  for (const char* file : {"pwned1", "pwned2", "pwned3"}) {
    EXPECT_FALSE(std::filesystem::exists(work.file(file))) << file << ": a sensor name ran as a command";
  }
}

/* The window */

constexpr long urgency_hint = 1L << 8;  // XUrgencyHint

// The first item of WM_HINTS is its flags word. A window without the property counts as not
// urgent.
bool urgent(const e2e::AppWindow& window) {
  const e2e::WindowProperty hints = window.property("WM_HINTS");
  return !hints.items.empty() && (hints.items[0] & urgency_hint) != 0;
}

bool wait_for_urgency(const e2e::AppWindow& window, bool wanted) {
  const auto deadline = std::chrono::steady_clock::now() + 6s;
  while (urgent(window) != wanted && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(20ms);
  // Reads the property once more, so a change that lands just as the time runs out still counts.
  return urgent(window) == wanted;
}

// The property holds the progress text on its first line and the status on its second; with fewer
// lines the result is empty.
std::string status_label(const e2e::AppWindow& window) {
  std::istringstream labels(window.property("_HEATSTRIP_LABELS").text());
  std::string progress, status;
  std::getline(labels, progress);
  std::getline(labels, status);
  return status;
}

// The status line once it ends with `ending`, or as it was when the wait ran out.
std::string wait_for_status_ending(const e2e::AppWindow& window, const std::string& ending) {
  // Only the ending is matched because the sample count earlier in the line keeps changing.
  const auto deadline = std::chrono::steady_clock::now() + 6s;
  std::string seen;
  while (!(seen = status_label(window)).ends_with(ending) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(20ms);
  }
  return seen;
}

TEST(LimitsInTheWindow, UrgencyWhileASensorIsAtCritAndTheStatusLineSaysWhich) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  HotCoretemp hot("101000");
  // HEATSTRIP_TEST_LABELS is set for this run because status_label reads the window's texts from a
  // property.
  auto app = e2e::launch({.args = {"--watch", "--fahrenheit"},
                          .env = {{"HEATSTRIP_TEST_LABELS", "1"}},
                          .sysfs_fixture = hot.tree.root()});
  ASSERT_TRUE(app->has_window());
  EXPECT_TRUE(wait_for_urgency(app->window, true)) << "a sensor at crit asks for attention";
  const std::string status = wait_for_status_ending(app->window, " | hottest Core 0 213.8 F (crit 212 F)");
  EXPECT_TRUE(status.starts_with("zones 5 | samples ")) << status;
  EXPECT_TRUE(status.ends_with(" | interval 1 s | hottest Core 0 213.8 F (crit 212 F)")) << status;
  const e2e::WindowProperty hints = app->window.property("WM_HINTS");
  ASSERT_FALSE(hints.items.empty());
  // Bits 1 and 2 are InputHint and StateHint. Urgency has to be added to the flags, not replace
  // them.
  EXPECT_EQ(hints.items[0] & 3, 3) << "the input and state hints stay";

  // Below crit less its 2 C of hysteresis, and the sensor is normal again.
  hot.tree.write("class/hwmon/hwmon0/temp2_input", "97000\n");
  // The hint clears below 100 - 2 = 98 C, and 97 is just under that. It is still over the high
  // limit of 84, so being high alone must not keep the window urgent. The program is not
  // restarted, so this also depends on it rereading the input file.
  EXPECT_TRUE(wait_for_urgency(app->window, false)) << "no sensor at crit: the hint is cleared";
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
}

}  // namespace
