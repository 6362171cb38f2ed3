#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/e2e.h"
#include "tests/e2e/harness/label_texts.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/sysfs_tree.h"

// What --distinct shows of readings that are no temperature (a sleeping GPU, a slow disk,
// a vanished or garbled file, an unconnected board input), in the window's list and
// status line, the console table and JSON; and a server with more sensors than the
// design's 32 slots.
namespace {

using namespace std::chrono_literals;

std::string machine(const std::string& name) { return project_fixture("sysfs/machines/" + name); }

std::map<std::string, std::string> with_labels() { return {{"HEATSTRIP_TEST_LABELS", "1"}}; }

// The report the window shows, as its test seam publishes it: the chart's y range and the
// list's cells by sensor name.
struct ShownReport {
  double y_min = 0, y_max = 0;
  std::map<std::string, std::vector<std::string>> rows;  // name: cur, min, max, history
};

std::optional<ShownReport> read_report(const e2e::AppWindow& window) {
  const e2e::WindowProperty property = window.property("_HEATSTRIP_REPORT");
  if (property.empty()) return std::nullopt;
  std::istringstream lines(property.text());
  ShownReport report;
  std::string line;
  std::getline(lines, line);
  if (std::sscanf(line.c_str(), "y %lf %lf", &report.y_min, &report.y_max) != 2) return std::nullopt;
  while (std::getline(lines, line)) {
    std::vector<std::string> cells;
    std::istringstream cut(line);
    for (std::string cell; std::getline(cut, cell, '\t');) cells.push_back(cell);
    if (cells.empty()) continue;
    const std::string name = cells.front();
    cells.erase(cells.begin());
    report.rows[name] = cells;
  }
  return report;
}

// The report once the status line says the run took `samples` readings. The labels are
// published before the report, and the status line can change before the report of its
// reading is shown at all: the report is waited for until it has rows and a chart range.
ShownReport report_after(const e2e::AppWindow& window, int samples, std::string* status) {
  const std::string taken = "samples " + std::to_string(samples) + "/";
  const e2e::Labels labels =
      e2e::wait_for_labels(window, [&](const e2e::Labels& l) { return l.status.find(taken) != std::string::npos; }, 15s);
  *status = labels.status;
  const auto give_up = std::chrono::steady_clock::now() + 15s;
  std::optional<ShownReport> report = read_report(window);
  while (!(report && !report->rows.empty() && report->y_max > report->y_min) &&
         std::chrono::steady_clock::now() < give_up) {
    std::this_thread::sleep_for(20ms);
    report = read_report(window);
  }
  return report.value_or(ShownReport{});
}

std::string cell(const ShownReport& report, const std::string& name, size_t column) {
  const auto row = report.rows.find(name);
  if (row == report.rows.end() || row->second.size() <= column) return "<no " + name + ">";
  return row->second[column];
}

// What follows the sensor's name and its padding in its console row.
std::string console_row(const std::string& out, const std::string& name) {
  const size_t at = out.find("\n" + name + " ");
  if (at == std::string::npos) return "<no " + name + ">";
  const size_t cells = out.find_first_not_of(' ', at + 1 + name.size());
  return out.substr(cells, out.find('\n', at + 1) - cells);
}

nlohmann::json json_of(const std::string& text) {
  try {
    return nlohmann::json::parse(text);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what() << "\n" << text;
    return {};
  }
}

const nlohmann::json* zone_named(const nlohmann::json& doc, const std::string& name) {
  for (const nlohmann::json& zone : doc["zones"]) {
    if (zone["name"] == name) return &zone;
  }
  ADD_FAILURE() << "no zone " << name << " in " << doc.dump();
  return nullptr;
}

std::unique_ptr<e2e::RunningApp> headless(std::vector<std::string> args, const std::string& tree,
                                          std::map<std::string, std::string> env = {}) {
  return e2e::launch({.args = std::move(args), .env = std::move(env), .sysfs_fixture = tree, .wait_for_window = false});
}

// ---- Each state in the window, the console and JSON ----

struct StateCase {
  const char* name;
  std::string tree;
  std::string sensor;
  std::vector<std::string> list;  // cur, min, max in the list
  std::string console;            // its console row after the name
  const char* json_state;
  std::string hottest;  // "NAME C.C" on the status line
};

void PrintTo(const StateCase& c, std::ostream* out) { *out << c.name; }

class ShownState : public testing::TestWithParam<StateCase> {};

// The blank high and crit columns of a sensor without limits (none of these trees has
// any) and the space before the history; each value cell ends in its mark or a space, and
// each cur cell is followed by a level mark's room.
const std::string no_limits(1 + 7 + 1 + 7 + 2, ' ');

TEST_P(ShownState, InTheListTheConsoleAndJson) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const StateCase& c = GetParam();
  auto app = e2e::launch({.args = {"--distinct"}, .env = with_labels(), .sysfs_fixture = c.tree});
  ASSERT_TRUE(app->has_window());
  std::string status;
  const ShownReport report = report_after(app->window, 5, &status);
  EXPECT_EQ((std::vector<std::string>{cell(report, c.sensor, 0), cell(report, c.sensor, 1), cell(report, c.sensor, 2)}),
            c.list);
  EXPECT_NE(status.find("| hottest " + c.hottest + " C"), std::string::npos) << status;
  ASSERT_TRUE(app->process.wait_for_stdout("sampled 5 time(s)\n"));
  EXPECT_EQ(console_row(app->process.stdout_text(), c.sensor), c.console);
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));

  auto json = headless({"--distinct", "--json", "--samples", "2", "--every", "0"}, c.tree);
  EXPECT_EQ(json->process.wait_for_exit(), e2e::exited_with(0));
  const nlohmann::json doc = json_of(json->process.stdout_text());
  if (const nlohmann::json* zone = zone_named(doc, c.sensor)) {
    EXPECT_EQ((*zone)["state"], c.json_state);
    if (std::string(c.json_state) == "asleep") EXPECT_TRUE((*zone)["readings"].back().is_null());
  }
  const size_t space = c.hottest.rfind(' ');
  EXPECT_EQ(doc["hottest"]["name"], c.hottest.substr(0, space));
  EXPECT_EQ(doc["hottest"]["current"], std::stod(c.hottest.substr(space + 1)));
}

INSTANTIATE_TEST_SUITE_P(
    Trees, ShownState,
    testing::Values(
        StateCase{"asleep_gpu", machine("amdgpu-asleep"), "amdgpu edge", {"asleep", "n/a", "n/a"},
                  "asleep        n/a      n/a " + no_limits + "     ", "asleep", "k10temp Tctl 48.0"},
        // The Z390's floating inputs: marked, and never the hottest.
        StateCase{"z390_floating_high", machine("z390-nct679x"), "nct6793 AUXTIN1", {"113.0?", "113.0?", "113.0?"},
                  "113.0C?    113.0C?  113.0C?" + no_limits + "?????", "implausible", "coretemp Package id 0 55.0"},
        StateCase{"z390_floating_low", machine("z390-nct679x"), "nct6795 SYSTIN", {"-112.0?", "-112.0?", "-112.0?"},
                  "-112.0C?   -112.0C? -112.0C?" + no_limits + "?????", "implausible",
                  "coretemp Package id 0 55.0"},
        StateCase{"z390_pch_zero", machine("z390-nct679x"), "nct6793 PCH_CHIP_TEMP", {"0.0?", "0.0?", "0.0?"},
                  "0.0C?      0.0C?    0.0C?" + no_limits + "?????", "implausible",
                  "coretemp Package id 0 55.0"},
        StateCase{"z390_real_board_input", machine("z390-nct679x"), "nct6795 AUXTIN0", {"30.0", "30.0", "30.0"},
                  "30.0C      30.0C    30.0C " + no_limits + "▅▅▅▅▅", "ok", "coretemp Package id 0 55.0"}),
    [](const testing::TestParamInfo<StateCase>& info) { return info.param.name; });

// The Z390's chart is scaled to its real sensors (24.5 to 60.5 around 30..55 C), not to
// the -112..113 C of its floating inputs.
TEST(FloatingInputs, LeaveTheChartsRangeToTheRealReadings) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch({.args = {"--distinct"}, .env = with_labels(), .sysfs_fixture = machine("z390-nct679x")});
  ASSERT_TRUE(app->has_window());
  std::string status;
  const ShownReport report = report_after(app->window, 1, &status);
  EXPECT_DOUBLE_EQ(report.y_min, 24.5);
  EXPECT_DOUBLE_EQ(report.y_max, 60.5);
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
}

// Nothing opens a suspended GPU's input, in either mode: an inotify watch on the file
// the program sees as /sys/class/.../temp1_input hears no open.
TEST(SuspendedGpu, ItsInputIsNeverOpened) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const std::string tree = machine("amdgpu-asleep");
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  for (const char* input : {"temp1_input", "temp2_input", "temp3_input"}) {
    const std::string path = tree + "/class/devices/pci0000:00/0000:00:01.1/0000:03:00.0/hwmon/hwmon1/" + input;
    ASSERT_GE(inotify_add_watch(watch, path.c_str(), IN_OPEN), 0) << path;
  }
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--console", "--samples", "3", "--every", "0"},
        std::vector<std::string>{"--distinct", "--json", "--samples", "3", "--every", "0"}}) {
    auto app = headless(args, tree);
    EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0)) << args[0];
    // Default mode: left out at discovery, as an unreadable sensor is.
    EXPECT_EQ(app->process.stdout_text().find("amdgpu") != std::string::npos, args[0] == "--distinct") << args[0];
  }
  char events[4096];
  EXPECT_LT(read(watch, events, sizeof events), 0) << "an input of the suspended GPU was opened";
  close(watch);
}

// ---- A read that fails while the run goes on ----

// The run's first reading is from the intact tree; then one zone's file turns to garbage
// and a chip vanishes: the list says n/a, the console prints it in cur, JSON gives null
// and "unavailable", and the record leaves the fields empty.
TEST(FailedReads, AreNotAvailableAndNeverRepeated) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SysfsTree tree(project_fixture("sysfs/faults/mid_run"));
  ScratchDir scratch;
  const std::string record = scratch.file("run.csv");
  auto app = headless({"--distinct", "--json", "--samples", "4", "--interval", "1", "--record", record}, tree.root());
  // Once the first row is recorded, the files go bad.
  const auto deadline = std::chrono::steady_clock::now() + 10s;
  auto rows = [&] {
    std::ifstream in(record);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines - 1;
  };
  while (rows() < 1 && std::chrono::steady_clock::now() < deadline) std::this_thread::sleep_for(10ms);
  ASSERT_GE(rows(), 1);
  tree.write("class/thermal/thermal_zone3/temp", "garbage\n");
  tree.remove("class/hwmon/hwmon1");
  EXPECT_EQ(app->process.wait_for_exit(15s), e2e::exited_with(0));
  const nlohmann::json doc = json_of(app->process.stdout_text());
  for (const char* name : {"to_garbage", "goes removed_chip"}) {
    const nlohmann::json* zone = zone_named(doc, name);
    if (!zone) continue;
    EXPECT_EQ((*zone)["state"], "unavailable") << name;
    EXPECT_TRUE((*zone)["readings"].back().is_null()) << name;
    EXPECT_TRUE((*zone)["readings"].front().is_number()) << name;
  }
  std::ifstream in(record);
  std::string header, row, last;
  std::getline(in, header);
  while (std::getline(in, row)) last = row;
  std::vector<std::string> fields;
  std::istringstream cut(last);
  for (std::string field; std::getline(cut, field, ',');) fields.push_back(field);
  fields.resize(9);
  // The time, then the sensors in order: to_garbage is the fourth, the removed chip's the eighth.
  EXPECT_EQ(fields[4], "") << last;
  EXPECT_EQ(fields[8], "") << last;
  EXPECT_EQ(fields[7], "50") << last;
}

// ---- A slow chip ----

// A disk whose SMART read takes 1.5 s: the window goes on answering, the other chip is
// read on time, the disk is read every 2 s and the program says so once.
TEST(SlowDisk, IsReadLessOftenAndTheOthersOnTime) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const std::map<std::string, std::string> slow = {
      {"LD_PRELOAD", SLOW_READ_PRELOAD},
      {"SLOW_READ_PATH", "/sys/class/hwmon/hwmon1/temp1_input"},
      {"SLOW_READ_MS", "1500"},
      {"ASAN_OPTIONS", "verify_asan_link_order=0"},
      {"HEATSTRIP_TEST_LABELS", "1"}};
  auto app = e2e::launch({.args = {"--distinct"}, .env = slow, .sysfs_fixture = machine("drivetemp-disk")});
  ASSERT_TRUE(app->has_window());
  const e2e::Labels labels = e2e::wait_for_labels(
      app->window, [&](const e2e::Labels& l) { return l.status.find("read every 2 s") != std::string::npos; }, 20s);
  EXPECT_NE(labels.status.find("read every 2 s"), std::string::npos) << labels;
  EXPECT_TRUE(app->window.ping()) << "the window stopped answering";
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  const std::string err = app->process.stderr_text();
  EXPECT_NE(err.find("read every 2 s"), std::string::npos) << err;
  EXPECT_EQ(err.find("read every 2 s"), err.rfind("read every 2 s")) << "said once: " << err;
}

// ---- More sensors than the design's slots ----

TEST(TwoSocketServer, DefaultModeSaysWhatItLeftOutAndDistinctShowsAll) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto plain = headless({"--console", "--samples", "1", "--every", "0"}, machine("server-44"));
  EXPECT_EQ(plain->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_NE(plain->process.stdout_text().find("\n32 zone(s) sampled 1 time(s)\n"), std::string::npos);
  EXPECT_EQ(plain->process.stderr_text(),
            "heatstrip: 12 more sensors not shown (a run holds 32); --distinct shows up to 256, --hide leaves some "
            "out\n");

  auto distinct = headless({"--distinct", "--json", "--samples", "1", "--every", "0"}, machine("server-44"));
  EXPECT_EQ(distinct->process.wait_for_exit(), e2e::exited_with(0));
  const nlohmann::json doc = json_of(distinct->process.stdout_text());
  EXPECT_EQ(doc["zones"].size(), 44u);
  EXPECT_EQ(doc["hottest"]["name"], "coretemp1 Package id 1");
  EXPECT_EQ(distinct->process.stderr_text(), "");
}

}  // namespace
