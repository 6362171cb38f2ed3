#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/cli/headless_run.h"
#include "tests/support/console_texts.h"
#include "tests/support/memory_file.h"
#include "tests/support/sysfs_tree.h"

namespace {

const std::string& header = console_texts::table_header;
const std::string& no_sensor_lines = console_texts::no_sensor_report;

HeadlessRun request_for(HeadlessReport report, int samples, int every, const std::string& root) {
  HeadlessRun request;
  request.report = report;
  request.plan = {samples, every};
  request.sysfs_root = root;
  return request;
}

// A clock that jumps to each deadline (a little late, as a real wake-up is), records the
// deadlines it was asked to wait for, runs `between` at each wait, and reports a stop at
// the wait numbered stop_at (1 = the first).
struct FakeClock {
  double time = 100.0;
  double lateness = 0.25;
  int stop_at = 0;
  std::vector<double> deadlines;
  std::function<void(int wait_number)> between = [](int) {};

  HeadlessClock clock() {
    return {[this] { return time; },
            [this](double deadline) {
              deadlines.push_back(deadline);
              if (int(deadlines.size()) == stop_at) return false;
              between(int(deadlines.size()));
              time = std::max(time, deadline + lateness);
              return true;
            }};
  }
};

struct HeadlessRunTest : ::testing::Test {
  SysfsTree tree;
  FakeClock fake;
  MemoryFile out, err;

  void SetUp() override {
    tree.write("class/thermal/thermal_zone0/temp", "40000\n");
    tree.write("class/thermal/thermal_zone0/type", "x86_pkg_temp\n");
    tree.write("class/hwmon/hwmon0/temp1_input", "60000\n");
    tree.write("class/hwmon/hwmon0/temp1_label", "Composite\n");
    // The first zone reads 41, 42, … after the first, second, … wait.
    fake.between = [this](int wait_number) {
      tree.write("class/thermal/thermal_zone0/temp", std::to_string(40000 + 1000 * wait_number) + "\n");
    };
  }

  int run(HeadlessReport report, int samples, int every) {
    HeadlessRun request = request_for(report, samples, every, tree.root());
    return run_headless(request, fake.clock(), out.file(), err.file());
  }
};

TEST_F(HeadlessRunTest, ConsoleRunTakesTheRestOnTheGridOfTheFirstDueTime) {
  EXPECT_EQ(run(HeadlessReport::console, 5, 1), 0);
  // Every wake-up is late, yet each deadline is one interval after the one before.
  EXPECT_EQ(fake.deadlines, (std::vector<double>{101, 102, 103, 104}));
  EXPECT_EQ(out.text(), header +
                            "x86_pkg_temp           44.0C   40.0C   44.0C  ▁▃▅▆█\n"
                            "Composite              60.0C   60.0C   60.0C  ▅▅▅▅▅\n"
                            "2 zone(s) sampled 5 time(s)\n");
  EXPECT_EQ(err.text(), "");
}

TEST_F(HeadlessRunTest, RunsThatNeverWait) {
  struct Case {
    int samples;
    int every;
    const char* rows;
  };
  const Case cases[] = {
      {3, 0, "x86_pkg_temp           40.0C   40.0C   40.0C  ▅▅▅\n"
             "Composite              60.0C   60.0C   60.0C  ▅▅▅\n"
             "2 zone(s) sampled 3 time(s)\n"},
      {1, 3600, "x86_pkg_temp           40.0C   40.0C   40.0C  ▅\n"
                "Composite              60.0C   60.0C   60.0C  ▅\n"
                "2 zone(s) sampled 1 time(s)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.samples) + " every " + std::to_string(c.every));
    MemoryFile case_out;
    FakeClock clock;
    HeadlessRun request = request_for(HeadlessReport::console, c.samples, c.every, tree.root());
    EXPECT_EQ(run_headless(request, clock.clock(), case_out.file(), err.file()), 0);
    EXPECT_TRUE(clock.deadlines.empty());
    EXPECT_EQ(case_out.text(), header + c.rows);
  }
}

TEST_F(HeadlessRunTest, AStopPrintsTheReadingsSoFar) {
  fake.stop_at = 3;  // two readings came in on time, the third wait is cut short
  EXPECT_EQ(run(HeadlessReport::console, 5, 2), 0);
  EXPECT_EQ(fake.deadlines, (std::vector<double>{102, 104, 106}));
  EXPECT_EQ(out.text(), header +
                            "x86_pkg_temp           42.0C   40.0C   42.0C  ▁▅█\n"
                            "Composite              60.0C   60.0C   60.0C  ▅▅▅\n"
                            "2 zone(s) sampled 3 time(s)\n"
                            "heatstrip: stopped after 3 of 5 samples\n");
  EXPECT_EQ(err.text(), "");
}

TEST_F(HeadlessRunTest, AStopBeforeTheFirstWaitKeepsTheFirstReading) {
  fake.stop_at = 1;
  EXPECT_EQ(run(HeadlessReport::console, 4, 1), 0);
  EXPECT_EQ(out.text(), header +
                            "x86_pkg_temp           40.0C   40.0C   40.0C  ▅\n"
                            "Composite              60.0C   60.0C   60.0C  ▅\n"
                            "2 zone(s) sampled 1 time(s)\n"
                            "heatstrip: stopped after 1 of 4 samples\n");
}

TEST_F(HeadlessRunTest, JsonRunWritesOnlyTheDocument) {
  EXPECT_EQ(run(HeadlessReport::json, 3, 1), 0);
  const std::string text = out.text();
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.back(), '\n');
  EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
  const nlohmann::json doc = nlohmann::json::parse(text);
  EXPECT_EQ(doc["samples"], 3);
  EXPECT_EQ(doc["interval_s"], 1);
  ASSERT_EQ(doc["zones"].size(), 2u);
  EXPECT_EQ(doc["zones"][0]["name"], "x86_pkg_temp");
  EXPECT_EQ(doc["zones"][0]["path"], tree.path("class/thermal/thermal_zone0/temp"));
  EXPECT_EQ(doc["zones"][0]["readings"], (std::vector<double>{40, 41, 42}));
  EXPECT_EQ(doc["zones"][1]["path"], tree.path("class/hwmon/hwmon0/temp1_input"));
  EXPECT_EQ(err.text(), "");
}

TEST_F(HeadlessRunTest, AStoppedJsonRunSaysSoOnStandardError) {
  fake.stop_at = 2;
  EXPECT_EQ(run(HeadlessReport::json, 5, 1), 0);
  const nlohmann::json doc = nlohmann::json::parse(out.text());
  EXPECT_EQ(doc["samples"], 5);
  EXPECT_EQ(doc["zones"][0]["readings"], (std::vector<double>{40, 41}));
  EXPECT_EQ(doc["zones"][0]["current"], 41.0);
  EXPECT_EQ(err.text(), "heatstrip: stopped after 2 of 5 samples\n");
}

TEST_F(HeadlessRunTest, NoSensor) {
  tree.remove("class");
  struct Case {
    HeadlessReport report;
    std::string out;
  };
  const Case cases[] = {
      {HeadlessReport::console, no_sensor_lines},
      {HeadlessReport::json, "{\"samples\":5,\"interval_s\":1,\"zones\":[]}\n"},
  };
  for (const Case& c : cases) {
    MemoryFile case_out;
    FakeClock clock;
    HeadlessRun request = request_for(c.report, 5, 1, tree.root());
    EXPECT_EQ(run_headless(request, clock.clock(), case_out.file(), err.file()), 0);
    EXPECT_EQ(case_out.text(), c.out);
    EXPECT_TRUE(clock.deadlines.empty()) << "nothing to wait for";
  }
  EXPECT_EQ(err.text(), "");
}

TEST_F(HeadlessRunTest, EverySensorHiddenIsSaidSo) {
  const std::string line = "heatstrip: all 2 sensors are hidden by --hide\n";
  struct Case {
    HeadlessReport report;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {HeadlessReport::console, line, ""},
      {HeadlessReport::json, "{\"samples\":5,\"interval_s\":1,\"zones\":[]}\n", line},
  };
  for (const Case& c : cases) {
    MemoryFile case_out, case_err;
    FakeClock clock;
    HeadlessRun request = request_for(c.report, 5, 1, tree.root());
    request.sensors.hidden_patterns = {"*"};
    EXPECT_EQ(run_headless(request, clock.clock(), case_out.file(), case_err.file()), 0);
    EXPECT_EQ(case_out.text(), c.out);
    EXPECT_EQ(case_err.text(), c.err);
  }
}

TEST_F(HeadlessRunTest, AReportThatCannotBeWrittenIsAFailure) {
  for (HeadlessReport report : {HeadlessReport::console, HeadlessReport::json}) {
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    MemoryFile case_err;
    FakeClock clock;
    HeadlessRun request = request_for(report, 2, 0, tree.root());
    EXPECT_EQ(run_headless(request, clock.clock(), full, case_err.file()), 1);
    EXPECT_EQ(case_err.text(), "heatstrip: cannot write the report to standard output\n");
    std::fclose(full);
  }
}

}  // namespace
