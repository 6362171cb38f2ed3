/*
 * Runs the windowless report against a made-up sensor tree, a hand-driven clock and in-memory
 * streams, then compares the text, JSON and status that come back. The fixture writes two sensors,
 * and its clock raises the first one's reading during a wait, so the value shows which wait came
 * before it. Time moves only when the run asks to wait, so the tests need no real delay and can
 * compare the requested deadlines exactly. The watch fixture adds a counter of readings and a wall
 * clock derived from the fake time.
 */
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

// Plan fields after the first two keep their defaults, so this asks for a counted run until a test
// turns the watch on.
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
  // Zero means no stop: the count compared with it is at least 1, because the deadline is stored
  // first.
  int stop_at = 0;
  std::vector<double> deadlines;
  std::function<void(int wait_number)> between = [](int) {};

  // The returned functions hold a pointer to this object, so it must stay in place and outlive the
  // run.
  HeadlessClock clock() {
    return {[this] { return time; },
            [this](double deadline, int) {
              // Stored before the stop check, so a wait that is cut short still shows up among the
              // deadlines.
              deadlines.push_back(deadline);
              if (int(deadlines.size()) == stop_at) return false;
              // Runs before the wait returns, so the reading that follows sees what it wrote.
              between(int(deadlines.size()));
              // Time never runs backwards: at 101.25, a deadline of 100 would give 100.25, and the
              // clock stays at 101.25.
              time = std::max(time, deadline + lateness);
              return true;
            }};
  }
};

// One tree, clock and pair of streams for a test; the streams gather text over several runs, so
// tests that loop over cases use streams of their own where they compare each case's text.
struct HeadlessRunTest : ::testing::Test {
  SysfsTree tree;
  FakeClock fake;
  MemoryFile out, err;

  void SetUp() override {
    // The files hold thousandths of a degree: 40000 is reported as 40.0C.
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

// The first reading needs no wait, so five readings make four waits. With the clock at 100 the
// first deadline is 101; waking at 101.25 must still lead to 102, not 102.25, or the lateness
// would add up over a long run.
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

// An interval of 0 leaves nothing to wait for, and a single reading is complete before its
// hour-long interval matters.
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
    // A fresh clock has an empty `between`, so the first zone stays at 40.0 and the deadlines
    // belong to this case alone.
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
  // The refused third wait is listed too: 102 and 104 led to readings 41 and 42, while 106 led to
  // none. With the first reading, 40, that makes the three samples reported.
  EXPECT_EQ(fake.deadlines, (std::vector<double>{102, 104, 106}));
  EXPECT_EQ(out.text(), header +
                            "x86_pkg_temp           42.0C   40.0C   42.0C  ▁▅█\n"
                            "Composite              60.0C   60.0C   60.0C  ▅▅▅\n"
                            "2 zone(s) sampled 3 time(s)\n"
                            "heatstrip: stopped after 3 of 5 samples\n");
  EXPECT_EQ(err.text(), "");
}

// The first reading is taken before any wait, so even the earliest stop leaves one sample to
// print, and the status is still 0.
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
  // The first newline is also the last character, so the document takes exactly one line.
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

// The stop notice goes to standard error here, since on standard output it would follow the
// document and break a parser reading it. In a console run the same notice ends the table.
TEST_F(HeadlessRunTest, AStoppedJsonRunSaysSoOnStandardError) {
  fake.stop_at = 2;
  EXPECT_EQ(run(HeadlessReport::json, 5, 1), 0);
  const nlohmann::json doc = nlohmann::json::parse(out.text());
  // "samples" keeps the number asked for, 5, while "readings" holds the two that were taken, so a
  // consumer must count the readings.
  EXPECT_EQ(doc["samples"], 5);
  EXPECT_EQ(doc["zones"][0]["readings"], (std::vector<double>{40, 41}));
  EXPECT_EQ(doc["zones"][0]["current"], 41.0);
  EXPECT_EQ(err.text(), "heatstrip: stopped after 2 of 5 samples\n");
}

TEST_F(HeadlessRunTest, NoSensor) {
  // Takes away both the thermal zones and the hwmon chip, which lie below this directory.
  tree.remove("class");
  struct Case {
    HeadlessReport report;
    std::string out;
  };
  // JSON still gets a complete document, with a null hottest sensor and no zones, and a counted
  // run writes nothing to standard error in either form.
  const Case cases[] = {
      {HeadlessReport::console, no_sensor_lines},
      {HeadlessReport::json, "{\"samples\":5,\"interval_s\":1,\"hottest\":null,\"zones\":[]}\n"},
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
  // The console prints the explanation as its report; JSON keeps standard output for the document
  // and explains on standard error.
  const Case cases[] = {
      {HeadlessReport::console, line, ""},
      {HeadlessReport::json, "{\"samples\":5,\"interval_s\":1,\"hottest\":null,\"zones\":[]}\n", line},
  };
  for (const Case& c : cases) {
    MemoryFile case_out, case_err;
    FakeClock clock;
    HeadlessRun request = request_for(c.report, 5, 1, tree.root());
    // This glob matches both sensor names, so the sensors exist but none is left to read.
    request.sensors.hidden_patterns = {"*"};
    EXPECT_EQ(run_headless(request, clock.clock(), case_out.file(), case_err.file()), 0);
    EXPECT_EQ(case_out.text(), c.out);
    EXPECT_EQ(case_err.text(), c.err);
  }
}

TEST_F(HeadlessRunTest, AReportThatCannotBeWrittenIsAFailure) {
  for (HeadlessReport report : {HeadlessReport::console, HeadlessReport::json}) {
    // Opening this device works and writing to it fails with "no space left". A short report may
    // sit in the stream's buffer, so the failure can first show when the stream is flushed.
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

/* Watches */

struct HeadlessWatchTest : HeadlessRunTest {
  // Without `to` the output goes to the fixture's stream. The fixture's own clock is used, so a
  // test sets `fake` before calling this.
  int run_watch(HeadlessReport report, bool terminal = false, FILE* to = nullptr) {
    HeadlessRun request = request_for(report, 5, 1, tree.root());
    request.plan.watch = true;
    request.terminal = terminal;
    request.on_sample = [this](const MonitorState&) { ++recorded; };
    HeadlessClock clock = fake.clock();
    // Fake time 100.0 stands for the fixed moment, and 101.25 for 1250 ms after it, so time stamps
    // can be compared as exact text.
    clock.wall_ms = [this] { return 1772366400000 + std::int64_t((fake.time - 100.0) * 1000); };
    return run_headless(request, clock, to ? to : out.file(), err.file());
  }
  int recorded = 0;
};

// Parses newline-ended lines one by one. A last line without its newline is not parsed and leaves
// `at` short of the end, which the check after the loop reports.
std::vector<nlohmann::json> json_lines(const std::string& text) {
  std::vector<nlohmann::json> lines;
  size_t at = 0;
  for (size_t end; (end = text.find('\n', at)) != text.npos; at = end + 1) {
    lines.push_back(nlohmann::json::parse(text.substr(at, end - at)));
  }
  EXPECT_EQ(at, text.size()) << "every line whole";
  return lines;
}

// A line per reading until the stop, and nothing else; a read that failed is null.
TEST_F(HeadlessWatchTest, JsonWritesALinePerReadingUntilTheStop) {
  // Four readings: one before any wait and one after each of three waits, with the fourth wait
  // refused. The second wait writes text that is no number and the third a good value again, so
  // the watch must outlive a failed read.
  fake.stop_at = 4;
  fake.between = [this](int wait_number) {
    tree.write("class/thermal/thermal_zone0/temp",
               wait_number == 2 ? "garbage\n" : std::to_string(40000 + 1000 * wait_number) + "\n");
  };
  EXPECT_EQ(run_watch(HeadlessReport::json), 0);
  EXPECT_EQ(fake.deadlines, (std::vector<double>{101, 102, 103, 104}));
  const std::vector<nlohmann::json> lines = json_lines(out.text());
  ASSERT_EQ(lines.size(), 4u);
  const std::string text = out.text();
  // Compared as text because parsing would hide the key order and the way numbers and times are
  // written.
  EXPECT_EQ(text.substr(0, text.find('\n')),
            R"({"time":"2026-03-01T12:00:00.000Z","sample":1,"zones":[{"name":"x86_pkg_temp","celsius":40.0,"state":"ok"},)"
            R"({"name":"Composite","celsius":60.0,"state":"ok"}]})");
  // The stamp carries the late wake-up at 101.25, not the deadline of 101.
  EXPECT_EQ(lines[1]["time"], "2026-03-01T12:00:01.250Z");
  const std::vector<nlohmann::json> expected = {40.0, 41.0, nullptr, 43.0};
  for (size_t k = 0; k < lines.size(); ++k) {
    EXPECT_EQ(lines[k]["sample"], k + 1);
    EXPECT_EQ(lines[k]["zones"][0]["celsius"], expected[k]) << k;
  }
  // The failed third reading is counted as well.
  EXPECT_EQ(recorded, 4) << "every reading recorded";
  EXPECT_EQ(err.text(), "");
}

// The table of the first zone's readings 40, 41, … after `taken` readings.
std::string rising_table(int taken) {
  // Indexed by `taken` - 1, so only 1 to 3 work. Equal readings, or a single one, draw bars of
  // middle height.
  const char* rows[] = {
      "x86_pkg_temp           40.0C   40.0C   40.0C  ▅\n"
      "Composite              60.0C   60.0C   60.0C  ▅\n",
      "x86_pkg_temp           41.0C   40.0C   41.0C  ▁█\n"
      "Composite              60.0C   60.0C   60.0C  ▅▅\n",
      "x86_pkg_temp           42.0C   40.0C   42.0C  ▁▅█\n"
      "Composite              60.0C   60.0C   60.0C  ▅▅▅\n",
  };
  return header + rows[taken - 1] + "2 zone(s) sampled " + std::to_string(taken) + " time(s)\n";
}

// With no terminal to redraw, nothing but the table after the stop is expected, and no "stopped
// after" line, as a stop is how a watch normally ends.
TEST_F(HeadlessWatchTest, ConsoleElsewhereThanATerminalPrintsTheFinalTableOnly) {
  fake.stop_at = 3;
  EXPECT_EQ(run_watch(HeadlessReport::console), 0);
  EXPECT_EQ(out.text(), rising_table(3));
  EXPECT_EQ(err.text(), "");
}

TEST_F(HeadlessWatchTest, ConsoleOnATerminalRedrawsTheTableInPlace) {
  fake.stop_at = 2;
  EXPECT_EQ(run_watch(HeadlessReport::console, true), 0);
  // Terminal sequences: the first moves the cursor to the top left, the second clears the screen.
  const std::string home_and_clear = "\033[H\033[2J";
  // Two readings give three drawings: one after each reading with the "watching" line, then a last
  // one without it once the stop came.
  EXPECT_EQ(out.text(), home_and_clear + "watching: 1 samples, next in 1 s...\n" + rising_table(1) + home_and_clear +
                            "watching: 2 samples, next in 1 s...\n" + rising_table(2) + home_and_clear +
                            rising_table(2));
}

TEST_F(HeadlessWatchTest, NoSensorEndsAtOnce) {
  tree.remove("class");
  for (HeadlessReport report : {HeadlessReport::json, HeadlessReport::console}) {
    MemoryFile case_out, case_err;
    HeadlessRun request = request_for(report, 5, 1, tree.root());
    request.plan.watch = true;
    FakeClock clock;
    EXPECT_EQ(run_headless(request, clock.clock(), case_out.file(), case_err.file()), 0);
    EXPECT_TRUE(clock.deadlines.empty());
    // A JSON watch leaves standard output empty and tells of the missing sensors on standard
    // error, unlike a counted JSON run, which writes a document without zones.
    EXPECT_EQ(report == HeadlessReport::json ? case_err.text() : case_out.text(), no_sensor_lines);
    EXPECT_EQ(report == HeadlessReport::json ? case_out.text() : case_err.text(), "");
  }
}

// A reader that went away ends the watch: it would otherwise read and write into nothing
// for ever.
TEST_F(HeadlessWatchTest, AnOutputThatCannotBeWrittenEndsTheWatch) {
  for (HeadlessReport report : {HeadlessReport::json, HeadlessReport::console}) {
    FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    fake.deadlines.clear();
    // No stop is set, so the failed write alone must end the run. The console case needs the
    // terminal flag: elsewhere the table is not printed before a stop.
    EXPECT_EQ(run_watch(report, true, full), 1);
    EXPECT_TRUE(fake.deadlines.empty()) << "the first reading could not be written";
    std::fclose(full);
  }
  // Both runs share this stream, so the text also shows that each reported its failure once.
  EXPECT_EQ(err.text(), "heatstrip: cannot write the report to standard output\n"
                        "heatstrip: cannot write the report to standard output\n");
}

}  // namespace
