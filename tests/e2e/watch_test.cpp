/*
 * Runs the real program with --watch and --record over fixture trees and checks its labels,
 * pixels, output streams, files and exit status. A test launches a process and, where the run
 * would not end by itself, waits for a sign of progress such as a label, a log row or text on
 * standard output before it sends a signal or a close request. Final output is read only after the
 * exit, when the program can add nothing more. Steady fixture readings let whole tables and rows
 * be compared exactly, while the number of readings in a watch is taken from its own output, since
 * it depends on timing.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/csv_log.h"
#include "tests/e2e/harness/e2e.h"
#include "tests/e2e/harness/label_texts.h"
#include "tests/e2e/harness/monitor_controls.h"
#include "tests/support/console_texts.h"

// Watches (--watch) and the record of readings (--record) of the real program, over
// fixture trees shown as /sys/class. Watches that must go past a run's 64 readings run on
// clocks 50 times as fast (tests/e2e/preload/fast_clock.cpp): a reading every 20 ms.
namespace {

using namespace std::chrono_literals;
using console_texts::table_header;

// Steady at 40.0 and 60.0 degrees, so current, minimum and maximum agree however long a watch
// lasts.
const std::string two_zones = project_fixture("sysfs/two_zones");
const std::string gallery = project_fixture("sysfs/gallery");
// Looked for anywhere in standard error, because the error line is printed before the usage text.
const std::string usage_first_line = "usage: heatstrip [common options] [app options]\n";

// Takes its map by value, so shared maps such as e2e::labels_env stay as they were; entries
// already present under these three names are replaced.
std::map<std::string, std::string> with_fast_clock(std::map<std::string, std::string> env) {
  env["LD_PRELOAD"] = FAST_CLOCK_PRELOAD;
  // At this rate the 70 readings a window test waits for need about 1.4 s of real time instead of
  // 70 s.
  env["FAST_CLOCK_RATE"] = "50";
  // A sanitized program checks that its runtime comes first among the preloaded libraries.
  env["ASAN_OPTIONS"] = "verify_asan_link_order=0";
  return env;
}

// DISPLAY is removed so that the program finds no display even on a machine that has one, and the
// harness is told not to wait for a window. The caller owns the running program and ends it or
// waits for its end.
std::unique_ptr<e2e::RunningApp> launch_headless(const std::vector<std::string>& args,
                                                 const std::string& fixture = two_zones,
                                                 std::map<std::string, std::string> env = {}) {
  return e2e::launch({.args = args, .env = env, .unset_env = {"DISPLAY"}, .sysfs_fixture = fixture,
                      .wait_for_window = false});
}

// Newlines are dropped, and a last line without one still counts: "a\nb" and "a\nb\n" both give
// two lines. A test that cares whether the last line is whole has to look at the text itself.
// Empty text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// "watching: K samples, next in 1 s..." with K at least `least`.
bool watched_at_least(const e2e::Labels& labels, int least) {
  // Compiled once, as the wait calls this again and again. The whole label must match, so another
  // progress text gives false and stoi only ever sees digits.
  static const std::regex watching("watching: ([0-9]+) samples, next in 1 s\\.\\.\\.");
  std::smatch taken;
  return std::regex_match(labels.progress, taken, watching) && std::stoi(taken[1]) >= least;
}

// The readings taken, from the table's last line.
int readings_in_table(const std::string& table) {
  // Searched for rather than matched, since the rows stand before it. Without such a line the
  // result is -1, which fails the callers' lower bounds with the output in the message instead of
  // throwing. Only a table of two zones is recognized.
  static const std::regex summary("2 zone\\(s\\) sampled ([0-9]+) time\\(s\\)\n$");
  std::smatch taken;
  return std::regex_search(table, taken, summary) ? std::stoi(taken[1]) : -1;
}

// The glyph is a string because a block character takes several bytes in UTF-8, so the constructor
// that repeats one char would not do.
std::string repeated(const std::string& glyph, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += glyph;
  return text;
}

// The whole watch's table: two steady zones, the latest 32 readings as history.
std::string two_zones_watch_table(int taken) {
  // Right only from 32 readings on, as the history is written with a fixed 32 glyphs and a shorter
  // watch would show fewer. The callers expect at least 40 or 70 readings.
  return table_header + "x86_pkg_temp           40.0C   40.0C   40.0C  " + repeated("▅", 32) +
         "\nComposite              60.0C   60.0C   60.0C  " + repeated("▅", 32) + "\n2 zone(s) sampled " +
         std::to_string(taken) + " time(s)\n";
}

/* In the window */

struct WindowEnd {
  // Also becomes the end of the test's name, where GoogleTest takes only letters, digits and
  // underscores.
  const char* name;
  int signal;  // 0: the window manager closes the window
  std::vector<std::string> more_args = {};
};

// GoogleTest finds this by argument-dependent lookup and shows the name in place of the struct's
// raw bytes.
void PrintTo(const WindowEnd& c, std::ostream* out) { *out << c.name; }

class WatchInTheWindow : public testing::TestWithParam<WindowEnd> {};

// Past the 64 readings a run stops at, then the end: the table of the whole watch.
TEST_P(WatchInTheWindow, GoesOnPastARunThenPrintsItsTableAtTheEnd) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const WindowEnd& c = GetParam();
  std::vector<std::string> args = {"--watch"};
  args.insert(args.end(), c.more_args.begin(), c.more_args.end());
  auto app = e2e::launch({.args = args, .env = with_fast_clock(e2e::labels_env), .sysfs_fixture = two_zones});
  ASSERT_TRUE(app->has_window());
  // Labels are polled because the reading count is the only sure sign of how far the watch is. The
  // result is checked again below, so a wait that ended short of 70 fails with the labels it saw.
  const e2e::Labels seen =
      e2e::wait_for_labels(app->window, [](const e2e::Labels& labels) { return watched_at_least(labels, 70); });
  ASSERT_TRUE(watched_at_least(seen, 70)) << seen;
  // rfind from position 0 tests for a prefix; the count after it keeps changing and is left out.
  EXPECT_EQ(seen.status.rfind("zones 2 | samples ", 0), 0u) << seen;
  // Has to come before the stop is asked for, since the table is printed on the way out.
  EXPECT_EQ(app->process.stdout_text(), "") << "nothing is printed while the watch goes on";
  if (c.signal) {
    app->process.send_signal(c.signal);
  } else {
    app->window.send_delete_request();
  }
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  const std::string out = app->process.stdout_text();
  // More readings may come between the labels and the stop, so the count is read from the table
  // and the expected text built from it: a watch stopped after 83 must end in "sampled 83
  // time(s)".
  const int taken = readings_in_table(out);
  EXPECT_GE(taken, 70) << out;
  EXPECT_EQ(out, two_zones_watch_table(taken));
}

// All three ends must give status 0 and the same table. In window_test.cpp the same two signals
// kill a run that has no --watch.
INSTANTIATE_TEST_SUITE_P(Ends, WatchInTheWindow,
                         testing::Values(WindowEnd{"closed", 0}, WindowEnd{"sigterm", SIGTERM},
                                         WindowEnd{"sigint", SIGINT}),
                         [](const testing::TestParamInfo<WindowEnd>& info) { return info.param.name; });

// The list's HISTORY: a line in each zone's chart colour with --distinct and in a watch,
// the ramp's glyphs in the text's colour in a run's default look. Two steady zones, so
// that each line is a flat one across its cell.
TEST(HistoryInTheWindow, DrawnAsALineWithDistinctAndInAWatch) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  // done tells when enough has been read to look at the pixels; drawn tells whether the zones'
  // chart colours must then be in the list or be wholly absent.
  struct Case {
    const char* name;
    std::vector<std::string> args;
    std::function<bool(const e2e::Labels&)> done;
    bool drawn;
  };
  const auto report_complete = [](const e2e::Labels& labels) { return labels.progress == "report complete"; };
  const Case cases[] = {
      {"a run", {"--samples", "3", "--every", "0"}, report_complete, false},
      {"a run with --distinct", {"--samples", "3", "--every", "0", "--distinct"}, report_complete, true},
      {"a watch", {"--watch"}, [](const e2e::Labels& labels) { return watched_at_least(labels, 5); }, true},
  };
  const std::uint32_t zone_colours[] = {0xc83c3c, 0x3c3cc8};  // the chart's first two
  // Counting stays inside the list's box, because the chart uses the same colours and would hide a
  // missing line.
  constexpr WidgetBox list = widget_box("zone_list");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto app = e2e::launch({.args = c.args, .env = with_fast_clock(e2e::labels_env), .sysfs_fixture = two_zones});
    ASSERT_TRUE(app->has_window());
    const e2e::Labels seen = e2e::wait_for_labels(app->window, c.done);
    ASSERT_TRUE(c.done(seen)) << seen;
    // Only exact matches count, so pixels blended with the background add nothing. Each comparison
    // adds 0 or 1.
    const auto pixels_of = [&](const e2e::RgbImage& image, std::uint32_t colour) {
      int pixels = 0;
      for (int y = list.y; y < list.y + list.height; ++y) {
        for (int x = list.x; x < list.x + list.width; ++x) pixels += image.at(x, y) == colour;
      }
      return pixels;
    };
    // A flat line two pixels thick across a cell of more than 300, broken where a reading
    // did not happen: on a slow machine a chip still busy when an instant run's next
    // reading falls due is stalled for it, so a third of the line may be a gap. The labels
    // may be published a moment before the frame that shows them: a drawn line is waited for.
    constexpr int min_drawn = 150;
    // Both zones must reach the minimum. A line two pixels thick over 300 is 600 pixels, and 400
    // with a third of it missing, so 150 leaves ample room.
    const auto drawn = [&](const e2e::RgbImage& image) {
      return std::ranges::all_of(zone_colours, [&](std::uint32_t colour) { return pixels_of(image, colour) >= min_drawn; });
    };
    e2e::RgbImage image = app->window.capture();
    // Captures again every 20 ms for up to 5 s, but only where lines are expected; the default
    // look is judged by its first capture, as there is nothing to wait for.
    for (auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
         c.drawn && !drawn(image) && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      image = app->window.capture();
    }
    for (std::uint32_t colour : zone_colours) {
      if (c.drawn) {
        EXPECT_GE(pixels_of(image, colour), min_drawn) << e2e::rgb_text(colour);
      } else {
        EXPECT_EQ(pixels_of(image, colour), 0) << e2e::rgb_text(colour);
      }
    }
    // Each case closes its program and waits for the exit before the next one is launched.
    app->window.send_delete_request();
    EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  }
}

// With the log, the stop is still the main thread's: the table, then one shutdown row.
TEST(WatchInTheWindow, AStopWhileLoggingPrintsTheTableAndLeavesOneShutdownRow) {
  // This plain test can share the name of the parameterized suite, since GoogleTest registers that
  // one as Ends/WatchInTheWindow.
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir dir;
  const std::string log = dir.file("watch.csv");
  auto app = e2e::launch({.args = {"--watch", "--logging", log, "--interval", "0.5"}, .sysfs_fixture = two_zones});
  ASSERT_TRUE(app->has_window());
  // Two rows show that logging is under way when the signal arrives.
  ASSERT_TRUE(e2e::wait_for_log_rows(log, "sample", 2));
  app->process.send_signal(SIGTERM);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  // The clock runs at its real speed here, so only one reading is asked for.
  EXPECT_GE(readings_in_table(app->process.stdout_text()), 1) << app->process.stdout_text();
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(e2e::log_lines(log))) << read_whole_file(log);
}

/* Without a window */

// A line per reading, each whole and flushed at once; a signal ends the watch after the
// last one.
TEST(WatchJson, ALinePerReadingUntilASignal) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = launch_headless({"--watch", "--json"}, gallery);
  // The comma keeps 3 from matching 30. Finding the text while the program still runs also shows
  // that lines are flushed, since output to a pipe would otherwise stay in the buffer.
  ASSERT_TRUE(app->process.wait_for_stdout("\"sample\":3,", 6s)) << "three readings a second apart";
  app->process.send_signal(SIGINT);
  EXPECT_EQ(app->process.wait_for_exit(3s), e2e::exited_with(0));
  const std::string out = app->process.stdout_text();
  // back() on an empty string is undefined, so the test stops here if nothing was printed.
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out.back(), '\n') << "the last line is whole";
  const std::vector<std::string> lines = lines_of(out);
  ASSERT_GE(lines.size(), 3u);
  const std::regex iso_utc_ms(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z)");
  // In the order the program must list them. 38.85 needs no tolerance: the JSON text and this
  // literal become the same double.
  const std::vector<std::pair<std::string, double>> zones = {
      {"x86_pkg_temp", 54}, {"acpitz", 46}, {"iwlwifi_1", 41}, {"Package id 0", 55},
      {"Core 0", 51},       {"Core 1", 53}, {"Composite", 38.85},
  };
  for (size_t k = 0; k < lines.size(); ++k) {
    SCOPED_TRACE(lines[k]);
    const nlohmann::json line = nlohmann::json::parse(lines[k]);
    EXPECT_TRUE(std::regex_match(line["time"].get<std::string>(), iso_utc_ms));
    // Samples count from 1 without gaps or repeats: the line at index 0 must hold 1.
    EXPECT_EQ(line["sample"], k + 1);
    // Stops the test on a wrong count, because indexing past the end of a const JSON array is
    // undefined.
    ASSERT_EQ(line["zones"].size(), zones.size());
    for (size_t i = 0; i < zones.size(); ++i) {
      EXPECT_EQ(line["zones"][i]["name"], zones[i].first);
      EXPECT_EQ(line["zones"][i]["celsius"], zones[i].second);
    }
  }
  EXPECT_EQ(app->process.stderr_text(), "");
}

TEST(WatchConsole, PrintsTheWholeWatchsTableWhenItEnds) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = launch_headless({"--watch", "--console"}, two_zones, with_fast_clock({}));
  // Nothing is printed before the end and there are no labels to poll, so a fixed sleep has to do.
  // 1.5 s is 75 s on the fast clock, about 75 readings; expecting 40 leaves time for a slow start.
  std::this_thread::sleep_for(1500ms);
  EXPECT_EQ(app->process.stdout_text(), "") << "standard output is a pipe: no redrawing";
  app->process.send_signal(SIGTERM);
  EXPECT_EQ(app->process.wait_for_exit(3s), e2e::exited_with(0));
  const std::string out = app->process.stdout_text();
  EXPECT_GE(readings_in_table(out), 40) << out;
  EXPECT_EQ(out, two_zones_watch_table(readings_in_table(out)));
}

/* The record */

std::vector<std::string> record_rows(const std::string& text) {
  // Drops the first line whatever it holds, so the header needs its own check. Erasing from an
  // empty vector would be undefined, hence the guard.
  std::vector<std::string> lines = lines_of(text);
  if (!lines.empty()) lines.erase(lines.begin());
  return lines;
}

const std::string gallery_header = "time,x86_pkg_temp,acpitz,iwlwifi_1,Package id 0,Core 0,Core 1,Composite";
// The record keeps 38.85, where the console table rounds it to 38.9.
const std::regex gallery_row(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d\.\d{3}Z,54,46,41,55,51,53,38\.85)");

TEST(Record, EveryRunAppendsItsReadingsUnderOneHeader) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir dir;
  const std::string record = dir.file("runs/heat.csv");
  // The first run has ended before the second opens the same file, and the two kinds of report
  // must leave rows of one form.
  for (const char* report : {"--console", "--json"}) {
    auto app = launch_headless({report, "--samples", "3", "--every", "0", "--record", record}, gallery);
    EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0)) << report;
  }
  const std::string text = read_whole_file(record);
  ASSERT_EQ(lines_of(text).front(), gallery_header);
  const std::vector<std::string> rows = record_rows(text);
  // Two runs of three readings. A second header would count as a seventh row and would not match
  // the row pattern either.
  EXPECT_EQ(rows.size(), 6u) << text;
  for (const std::string& row : rows) EXPECT_TRUE(std::regex_match(row, gallery_row)) << row;
}

TEST(Record, TheWindowsRunsAreRecordedToo) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir dir;
  const std::string record = dir.file("heat.csv");
  auto app = e2e::launch({.args = {"--samples", "2", "--every", "0", "--record", record}, .sysfs_fixture = gallery});
  ASSERT_TRUE(app->has_window());
  // The window stays open after the report, so the table on standard output marks the end of the
  // run before the close is requested.
  ASSERT_TRUE(app->process.wait_for_stdout("7 zone(s) sampled 2 time(s)\n"));
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  const std::string text = read_whole_file(record);
  EXPECT_EQ(lines_of(text).front(), gallery_header);
  EXPECT_EQ(record_rows(text).size(), 2u) << text;
}

TEST(Record, AFileWithOtherColumnsIsRefusedAndLeftAlone) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir dir;
  const std::string record = dir.file("other.csv");
  const std::string other = "time,x86_pkg_temp,Composite\n2026-03-01T12:00:05.123Z,54,38.85\n";
  write_whole_file(record, other);
  // There is no display in either case, yet the window run must give this same error, so the
  // columns are checked before a display is needed.
  for (bool window : {false, true}) {
    SCOPED_TRACE(window ? "window" : "console");
    std::vector<std::string> args = {"--record", record};
    if (!window) args.push_back("--console");
    auto app = launch_headless(args, gallery);
    EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(2));
    EXPECT_EQ(app->process.stderr_text(), "error: recording file " + record +
                                              " has other columns 'time,x86_pkg_temp,Composite' than this run's '" +
                                              gallery_header + "'; refusing to append\n");
    EXPECT_EQ(app->process.stdout_text(), "");
    // Compared after each run, which also gives the second one the same file to refuse.
    EXPECT_EQ(read_whole_file(record), other);
  }
}

// Standard output holds the record alone; the table goes to standard error.
TEST(Record, ToStandardOutput) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = launch_headless({"--console", "--samples", "2", "--every", "0", "--record", "-"}, gallery);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  const std::vector<std::string> lines = lines_of(app->process.stdout_text());
  // The header and two readings; the test stops on another count, as the lines are indexed below.
  ASSERT_EQ(lines.size(), 3u) << app->process.stdout_text();
  EXPECT_EQ(lines[0], gallery_header);
  EXPECT_TRUE(std::regex_match(lines[1], gallery_row)) << lines[1];
  EXPECT_TRUE(std::regex_match(lines[2], gallery_row)) << lines[2];
  EXPECT_EQ(app->process.stderr_text().rfind(table_header, 0), 0u) << app->process.stderr_text();
}

TEST(Record, NothingToRecordWithoutSensors) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir dir;
  const std::string record = dir.file("heat.csv");
  auto app = launch_headless({"--console", "--record", record}, project_fixture("sysfs/empty"));
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stdout_text(), console_texts::no_sensor_report);
  // Not even a file with a header alone may be created.
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{}) << "the path is left alone";
}

/* Bad values */

TEST(WatchOptions, BadValuesAndCombinationsAreUsageErrors) {
  // Spans just below and above the range, one that is no duration and one left out, then options
  // that need or exclude each other. Both spellings, with a space and with =, must give the same
  // message.
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--watch", "--span", "5s"}, "invalid --span '5s' (want 10s..24h, as 30s, 10m or 2h)"},
      {{"--watch", "--span", "25h"}, "invalid --span '25h' (want 10s..24h, as 30s, 10m or 2h)"},
      {{"--watch", "--span=x"}, "invalid --span 'x' (want 10s..24h, as 30s, 10m or 2h)"},
      {{"--watch", "--span"}, "--span needs a duration"},
      {{"--span", "1h"}, "--span needs --watch"},
      {{"--watch", "--samples", "10"}, "--watch and --samples exclude each other: a watch has no count"},
      {{"--watch", "--every", "0", "--json"}, "--watch needs --every 1 or more (a watch without a pause would spin)"},
      {{"--record"}, "--record needs a file"},
      {{"--json", "--record", "-"}, "--json and --record - both write to standard output"},
  };
  for (const auto& [args, message] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    auto app = e2e::launch({.args = args, .unset_env = {"DISPLAY"}, .wait_for_window = false});
    EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(2));
    const std::string err = app->process.stderr_text();
    // Compares the first line with its newline. If there is none, npos + 1 wraps to 0 and the
    // empty result fails the comparison.
    EXPECT_EQ(err.substr(0, err.find('\n') + 1), "error: " + message + "\n");
    EXPECT_NE(err.find(usage_first_line), std::string::npos) << "the usage text follows";
    EXPECT_EQ(app->process.stdout_text(), "");
  }
}

}  // namespace
