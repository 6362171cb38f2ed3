/*
 * Runs the program in an X window on a fixture sysfs tree, drives it with clicks and typed keys,
 * and checks standard output, the three label texts and one pixel. A test launches the program,
 * waits for a line or a label state that marks the step as done, and only then compares the whole
 * output, so an extra line fails as well as a lacking one. Where an action should have no effect
 * there is nothing to wait for, so the self-test is run afterwards as a marker. The parameterized
 * suites keep their inputs and expected texts in case structs.
 */
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/e2e.h"
#include "tests/e2e/harness/label_texts.h"
#include "tests/e2e/harness/monitor_controls.h"
#include "tests/support/synthetic_reports.h"

namespace {

using namespace std::chrono_literals;

// ---- The window's controls (window coordinates inside each box) ----
constexpr e2e::Point sample_button = e2e::middle_of("sample_button");
constexpr e2e::Point stop_button = e2e::middle_of("stop_button");
constexpr e2e::Point example_button = e2e::middle_of("example_button");
constexpr e2e::Point selftest_button = e2e::middle_of("selftest_button");
// Right of the text, so that a click puts the caret at the end.
constexpr e2e::Point count_entry = e2e::in_widget("count_entry", 45, 17);
constexpr e2e::Point interval_entry = e2e::in_widget("interval_entry", 45, 17);

// ---- Texts the program prints ----
const std::string& table_header = synthetic_reports::table_header;
// These are references, not copies: binding one reads nothing from the string, so it does not
// matter whether strings defined in another source file are constructed yet.
const std::string& example_table_5 = synthetic_reports::example_table_5;
const std::string& selftest_table = synthetic_reports::selftest_report;
// It has no newline because the footer label shows exactly this text; the printed report below
// adds its own line ends.
const std::string no_sensor_line =
    "heatstrip: no temperature sensor found under /sys/class/thermal or /sys/class/hwmon";
// Built from the constant above, so it must stay below it: constants of one source file are
// initialized in the order they are defined.
const std::string no_sensor_report =
    no_sensor_line + "\nThis box (e.g. a VPS) has no readable thermal sensor; nothing is wrong.\n";
const std::string two_zones_status_1 =
    "zones 2 | samples 1/5 | interval 1 s | hottest Composite 60.0 C";
// The hottest value is taken from the latest reading, not from the maximum. The three-reading case
// below shows the difference: nvme peaks at 58.0 and ends at 54.0, and the status says 54.0.
const std::string example_status_5 = "zones 4 | samples 5/5 | interval 1 s | hottest nvme 57.0 C";

// ---- Reading the label texts the program publishes with HEATSTRIP_TEST_LABELS=1 ----
using e2e::labels_env;
using e2e::Labels;
using e2e::read_labels;
using e2e::wait_for_labels;

// ---- Driving the window ----
void replace_entry_text(e2e::AppWindow& window, e2e::Point entry, const std::string& text) {
  window.click(entry.x, entry.y);
  window.press_key("End");
  // Four deletions clear an entry of up to four characters, and the start values have one digit
  // each. A longer start value would keep its first characters in front of the typed text, so
  // raise the number if the defaults grow.
  for (int i = 0; i < 4; ++i) window.press_key("BackSpace");
  window.type_text(text);
}

void click(e2e::AppWindow& window, e2e::Point at) { window.click(at.x, at.y); }

// Input is handled in order, so once the self-test's table is out, so is whatever the
// events sent before it printed.
void run_selftest_as_barrier(e2e::RunningApp& app) {
  click(app.window, selftest_button);
  // A test calls this once at most, so the awaited line cannot stem from an earlier barrier. Being
  // an EXPECT, a timeout marks the test as failed but lets it go on to its comparisons, which then
  // show what was printed.
  EXPECT_TRUE(app.process.wait_for_stdout("selftest: ok"));
}

// Turns on the published label texts, which the label checks need. The entry colour tests call
// e2e::launch themselves, because each of their cases brings its own environment.
std::unique_ptr<e2e::RunningApp> launch_on(const char* fixture, const std::vector<std::string>& args = {}) {
  return e2e::launch(
      {.args = args, .env = labels_env, .sysfs_fixture = project_fixture(fixture)});
}

// Checks the exit status as well as the closing, so a crash during shutdown fails the test even
// when all the texts were right.
void close_normally(e2e::RunningApp& app) {
  app.window.send_delete_request();
  EXPECT_EQ(app.process.wait_for_exit(), e2e::exited_with(0));
}

// ---- Self-test ----

TEST(MonitorWindow, SelftestPrintsItsTableWhileTheLiveRunGoesOn) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = launch_on("sysfs/two_zones");
  ASSERT_TRUE(app->has_window());
  click(app->window, selftest_button);
  ASSERT_TRUE(app->process.wait_for_stdout("selftest: ok"));
  // The live run prints its table only when it ends, some four seconds after the start with five
  // readings one second apart. Until then the self-test's table must be the whole output.
  EXPECT_EQ(app->process.stdout_text(), selftest_table);

  // Five readings, not fewer and not a fresh start, show that the self-test did not disturb the
  // run that was under way.
  ASSERT_TRUE(app->process.wait_for_stdout("2 zone(s) sampled 5 time(s)\n"));
  EXPECT_EQ(app->process.stdout_text(),
            selftest_table + table_header +
                "x86_pkg_temp           40.0C   40.0C   40.0C  ▅▅▅▅▅\n"
                "Composite              60.0C   60.0C   60.0C  ▅▅▅▅▅\n"
                "2 zone(s) sampled 5 time(s)\n");
  // Labels hold progress, status and footer, in that order. The progress text must have moved on
  // from the self-test's result to the end of the run.
  EXPECT_EQ(wait_for_labels(app->window,
                            {"report complete",
                             "zones 2 | samples 5/5 | interval 1 s | hottest Composite 60.0 C",
                             "2 zone(s) sampled 5 time(s)"}),
            (Labels{"report complete",
                    "zones 2 | samples 5/5 | interval 1 s | hottest Composite 60.0 C",
                    "2 zone(s) sampled 5 time(s)"}));
  close_normally(*app);
}

// ---- Example data, and where typed digits go ----

struct ExampleCase {
  // Becomes the last part of the test's name, for which GoogleTest accepts only ASCII letters,
  // digits and underscores. The same holds for the name in the other case structs.
  const char* name;
  // Runs after the start report is out and before the click on the example button; null means that
  // nothing is done in between.
  std::function<void(e2e::AppWindow&)> before_click;
  // All that is printed after the no-sensor report, its closing line included.
  std::string table;
  std::string status;
  // The closing line without its newline, as the footer label shows it. The test adds the newline
  // when it waits for the same text on standard output.
  std::string footer;
};

// GoogleTest finds this overload by argument type and prints the case's name in messages; without
// it the struct would be dumped as raw bytes. The other PrintTo functions of the case structs do
// the same.
void PrintTo(const ExampleCase& c, std::ostream* out) { *out << c.name; }

class ExampleData : public testing::TestWithParam<ExampleCase> {};

TEST_P(ExampleData, PrintsTheSyntheticZonesAndShowsThemInTheLabels) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const ExampleCase& c = GetParam();
  auto app = launch_on("sysfs/empty");
  ASSERT_TRUE(app->has_window());
  // Waiting for the start report first fixes the order of the output, so that the comparison below
  // can expect the report and then the table.
  ASSERT_TRUE(app->process.wait_for_stdout(no_sensor_report));
  if (c.before_click) c.before_click(app->window);
  click(app->window, example_button);
  ASSERT_TRUE(app->process.wait_for_stdout(c.footer + "\n"));
  EXPECT_EQ(app->process.stdout_text(), no_sensor_report + c.table);
  Labels expected{"mock data (synthetic zones)", c.status, c.footer};
  EXPECT_EQ(wait_for_labels(app->window, expected), expected);
  close_normally(*app);
}

// The table columns are last, lowest and highest reading, followed by one bar per reading. With a
// count of 3, x86_pkg_temp reads 35, 40 and 38: the row says 38.0, 35.0, 40.0 and the bars go low,
// high, middle. Each row is scaled to its own range, and a row without any range gets the middle
// bar, as the count of 0 shows with its single reading.
INSTANTIATE_TEST_SUITE_P(
    Counts, ExampleData,
    testing::Values(
        ExampleCase{"count_5", nullptr, example_table_5, example_status_5,
                    "4 zone(s) sampled 5 time(s)"},
        ExampleCase{"count_3",
                    [](e2e::AppWindow& w) { replace_entry_text(w, count_entry, "3"); },
                    table_header +
                        "x86_pkg_temp           38.0C   35.0C   40.0C  ▁█▅\n"
                        "acpitz                 41.0C   41.0C   45.0C  █▅▁\n"
                        "iwlwifi_1              51.0C   48.0C   53.0C  ▁█▅\n"
                        "nvme                   54.0C   54.0C   58.0C  █▅▁\n"
                        "4 zone(s) sampled 3 time(s)\n",
                    "zones 4 | samples 3/3 | interval 1 s | hottest nvme 54.0 C",
                    "4 zone(s) sampled 3 time(s)"},
        // A Count of 0 still takes one reading.
        ExampleCase{"count_0",
                    [](e2e::AppWindow& w) { replace_entry_text(w, count_entry, "0"); },
                    table_header +
                        "x86_pkg_temp           35.0C   35.0C   35.0C  ▅\n"
                        "acpitz                 45.0C   45.0C   45.0C  ▅\n"
                        "iwlwifi_1              48.0C   48.0C   48.0C  ▅\n"
                        "nvme                   58.0C   58.0C   58.0C  ▅\n"
                        "4 zone(s) sampled 1 time(s)\n",
                    "zones 4 | samples 1/1 | interval 1 s | hottest nvme 58.0 C",
                    "4 zone(s) sampled 1 time(s)"}),
    [](const testing::TestParamInfo<ExampleCase>& info) { return info.param.name; });

// The Count entry holds the keyboard from the start but takes keys only once clicked.
INSTANTIATE_TEST_SUITE_P(
    Typing, ExampleData,
    testing::Values(
        ExampleCase{"before_any_click_changes_nothing",
                    [](e2e::AppWindow& w) { w.type_text("3"); }, example_table_5,
                    example_status_5, "4 zone(s) sampled 5 time(s)"},
        ExampleCase{"after_count_then_interval_goes_to_interval",
                    [](e2e::AppWindow& w) {
                      // The second click must take the keyboard away from Count. The interval
                      // entry holds "1" with the caret at its end, so the typed 2 makes it 12. Had
                      // the digit gone to Count, the entry would hold 52 and the table would no
                      // longer show five readings.
                      click(w, count_entry);
                      click(w, interval_entry);
                      w.type_text("2");
                    },
                    example_table_5,
                    "zones 4 | samples 5/5 | interval 12 s | hottest nvme 57.0 C",
                    "4 zone(s) sampled 5 time(s)"}),
    [](const testing::TestParamInfo<ExampleCase>& info) { return info.param.name; });

// ---- Stop ----

TEST(MonitorWindow, StopAfterTwoReadingsEndsTheRunAndASecondStopDoesNothing) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = launch_on("sysfs/two_zones");
  ASSERT_TRUE(app->has_window());
  const std::string two_of_five = "sampling live: 2/5 samples, next in 1 s...";
  // Only the progress text is tested, since it tells when the second reading is in. The next
  // reading is a second away, and the click on Stop has to arrive within that time for the count
  // to stay at two.
  ASSERT_EQ(wait_for_labels(app->window,
                            [&](const Labels& seen) { return seen.progress == two_of_five; })
                .progress,
            two_of_five);
  click(app->window, stop_button);
  const std::string stopped = "heatstrip: stopped after 2 of 5 samples";
  ASSERT_TRUE(app->process.wait_for_stdout(stopped + "\n"));
  // A stopped run prints this one line and no table, although two readings were taken.
  EXPECT_EQ(app->process.stdout_text(), stopped + "\n");
  const std::string status_2 = "zones 2 | samples 2/5 | interval 1 s | hottest Composite 60.0 C";
  Labels after_stop{"stopped", status_2, stopped};
  EXPECT_EQ(wait_for_labels(app->window, after_stop), after_stop);

  click(app->window, stop_button);
  // A Stop that does nothing leaves no trace to wait for. Once the self-test's table is out, the
  // second Stop has been handled, and a second "stopped" line would stand before that table.
  run_selftest_as_barrier(*app);
  EXPECT_EQ(app->process.stdout_text(), stopped + "\n" + selftest_table);
  // The self-test leaves the zones, status and footer alone.
  Labels after_selftest{"selftest: PASS", status_2, stopped};
  EXPECT_EQ(wait_for_labels(app->window, after_selftest), after_selftest);
  close_normally(*app);
}

struct IdleCase {
  const char* name;
  const char* fixture;
  // Brings the window to a state without a live run; returns once that is printed.
  std::function<void(e2e::RunningApp&)> setup;
  std::string status;
  std::string footer;
};

void PrintTo(const IdleCase& c, std::ostream* out) { *out << c.name; }

class StopWithoutALiveRun : public testing::TestWithParam<IdleCase> {};

TEST_P(StopWithoutALiveRun, PrintsAndChangesNothing) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const IdleCase& c = GetParam();
  auto app = launch_on(c.fixture);
  ASSERT_TRUE(app->has_window());
  // A failing ASSERT inside setup returns from setup only. The test then counts as failed but
  // still runs the lines below.
  c.setup(*app);
  // Taken after setup has waited for its last line. With no live run left, nothing more is printed
  // by itself, so whatever differs later comes from the Stop click or the self-test.
  std::string before = app->process.stdout_text();
  click(app->window, stop_button);
  run_selftest_as_barrier(*app);
  EXPECT_EQ(app->process.stdout_text(), before + selftest_table);
  // The self-test replaces the progress text, so that label cannot show what Stop did; status and
  // footer can, and must still be those of the idle state.
  Labels expected{"selftest: PASS", c.status, c.footer};
  EXPECT_EQ(wait_for_labels(app->window, expected), expected);
  close_normally(*app);
}

INSTANTIATE_TEST_SUITE_P(
    States, StopWithoutALiveRun,
    testing::Values(
        IdleCase{"no_sensor", "sysfs/empty",
                 [](e2e::RunningApp& app) {
                   ASSERT_TRUE(app.process.wait_for_stdout(no_sensor_report));
                 },
                 "zones 0 | samples 0/5 | interval 1 s | no report yet", no_sensor_line},
        IdleCase{"after_a_finished_run", "sysfs/two_zones",
                 [](e2e::RunningApp& app) {
                   // With a count of 1 the first reading is also the last, so the run is over as
                   // soon as Sample now has started it. It also replaces the five-reading run that
                   // began at launch.
                   replace_entry_text(app.window, count_entry, "1");
                   click(app.window, sample_button);
                   ASSERT_TRUE(app.process.wait_for_stdout("2 zone(s) sampled 1 time(s)\n"));
                 },
                 "zones 2 | samples 1/1 | interval 1 s | hottest Composite 60.0 C",
                 "2 zone(s) sampled 1 time(s)"},
        // Example data ends the live run of the start without a word.
        IdleCase{"after_example_data", "sysfs/two_zones",
                 [](e2e::RunningApp& app) {
                   click(app.window, example_button);
                   ASSERT_TRUE(app.process.wait_for_stdout("4 zone(s) sampled 5 time(s)\n"));
                   EXPECT_EQ(app.process.stdout_text(), example_table_5);
                 },
                 example_status_5, "4 zone(s) sampled 5 time(s)"}),
    [](const testing::TestParamInfo<IdleCase>& info) { return info.param.name; });

// ---- Sample now ----

TEST(MonitorWindow, SampleNowDuringALiveRunStartsOverWithTheEntriesValues) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = launch_on("sysfs/two_zones");
  ASSERT_TRUE(app->has_window());
  // Both entries are changed while the launch run is still sampling. An interval of 0 lets the new
  // run finish without a pause between its two readings.
  replace_entry_text(app->window, count_entry, "2");
  replace_entry_text(app->window, interval_entry, "0");
  click(app->window, sample_button);
  const std::string table = table_header +
                            "x86_pkg_temp           40.0C   40.0C   40.0C  ▅▅\n"
                            "Composite              60.0C   60.0C   60.0C  ▅▅\n"
                            "2 zone(s) sampled 2 time(s)\n";
  ASSERT_TRUE(app->process.wait_for_stdout("2 zone(s) sampled 2 time(s)\n"));
  // Two bars in each row show that readings of the discarded run were not carried over, and the
  // missing "stopped" line shows that it was dropped silently.
  EXPECT_EQ(app->process.stdout_text(), table);
  Labels finished{"report complete",
                  "zones 2 | samples 2/2 | interval 0 s | hottest Composite 60.0 C",
                  "2 zone(s) sampled 2 time(s)"};
  EXPECT_EQ(wait_for_labels(app->window, finished), finished);

  // The discarded run would have taken its next reading within a second.
  ASSERT_TRUE(app->process.still_running_after(1500ms));
  EXPECT_EQ(app->process.stdout_text(), table);
  // Read once instead of waited for: the labels have to be unchanged at this moment, after the
  // time in which the old run would have written over them.
  EXPECT_EQ(read_labels(app->window), finished);
  close_normally(*app);
}

struct ReleaseCase {
  const char* name;
  e2e::Point press;
  e2e::Point release;
  // True if the press and release together count as a click, in which case the no-sensor report is
  // printed a second time.
  bool samples;
};

void PrintTo(const ReleaseCase& c, std::ostream* out) { *out << c.name; }

class SampleNowRelease : public testing::TestWithParam<ReleaseCase> {};

// Without sensors every Sample now prints the no-sensor report at once.
TEST_P(SampleNowRelease, SamplesOnlyWhenTheReleaseIsInsideTheButton) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const ReleaseCase& c = GetParam();
  auto app = launch_on("sysfs/empty");
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(app->process.wait_for_stdout(no_sensor_report));
  // Press and release are sent one by one, with a move in between, because a plain click would do
  // both in the same place.
  app->window.move_to(c.press.x, c.press.y);
  app->window.press_button();
  app->window.move_to(c.release.x, c.release.y);
  app->window.release_button();
  run_selftest_as_barrier(*app);
  EXPECT_EQ(app->process.stdout_text(),
            no_sensor_report + (c.samples ? no_sensor_report : "") + selftest_table);
  close_normally(*app);
}

// A click need not end where it began: the second case presses near one corner, at (5, 5), and
// releases at (175, 30), both inside. In the third, 55 down from the button's top is past its
// lower edge, so the release does not count.
INSTANTIATE_TEST_SUITE_P(
    Places, SampleNowRelease,
    testing::Values(ReleaseCase{"where_pressed", sample_button, sample_button, true},
                    ReleaseCase{"elsewhere_inside", e2e::in_widget("sample_button", 5, 5),
                                e2e::in_widget("sample_button", 175, 30), true},
                    ReleaseCase{"below_the_button", sample_button, e2e::in_widget("sample_button", 90, 55),
                                false},
                    // The release belongs to the pressed button: Run selftest must not fire.
                    ReleaseCase{"on_another_button", sample_button, selftest_button, false}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return info.param.name; });

// ---- The label texts ----

struct FirstLabelsCase {
  const char* name;
  const char* fixture;
  // Compared in full, so the progress, status and footer of one moment must all fit together.
  Labels expected;
  std::vector<std::string> args = {};
};

void PrintTo(const FirstLabelsCase& c, std::ostream* out) { *out << c.name; }

class FirstLabels : public testing::TestWithParam<FirstLabelsCase> {};

TEST_P(FirstLabels, ShowTheFirstReadingOrTheMissingSensors) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = launch_on(GetParam().fixture, GetParam().args);
  ASSERT_TRUE(app->has_window());
  // In the cases with a live run these texts stand for about a second, until the second reading
  // changes 1/5 to 2/5, so the wait has to begin soon after the launch. The test ends while such a
  // run is still going and does not ask the window to close.
  EXPECT_EQ(wait_for_labels(app->window, GetParam().expected), GetParam().expected);
}

// The last two cases have the same status, zero zones and no report; only progress and footer tell
// hidden sensors from missing ones. The pattern "*" hides both sensors of the fixture, hence the 2
// in the footer.
INSTANTIATE_TEST_SUITE_P(
    Fixtures, FirstLabels,
    testing::Values(
        FirstLabelsCase{"two_zones",
                        "sysfs/two_zones",
                        {"sampling live: 1/5 samples, next in 1 s...", two_zones_status_1,
                         "(no report yet)"}},
        FirstLabelsCase{"gallery",
                        "sysfs/gallery",
                        {"sampling live: 1/5 samples, next in 1 s...",
                         "zones 7 | samples 1/5 | interval 1 s | hottest Package id 0 55.0 C",
                         "(no report yet)"}},
        FirstLabelsCase{"no_sensor",
                        "sysfs/empty",
                        {"no temperature sensor found",
                         "zones 0 | samples 0/5 | interval 1 s | no report yet", no_sensor_line}},
        // There are sensors: the command line hid them.
        FirstLabelsCase{"every_sensor_hidden",
                        "sysfs/two_zones",
                        {"all sensors hidden by --hide", "zones 0 | samples 0/5 | interval 1 s | no report yet",
                         "heatstrip: all 2 sensors are hidden by --hide"},
                        {"--hide", "*"}}),
    [](const testing::TestParamInfo<FirstLabelsCase>& info) { return info.param.name; });

TEST(MonitorWindow, ProgressCountsTheReadingsUntilTheReportIsComplete) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = launch_on("sysfs/two_zones");
  ASSERT_TRUE(app->has_window());
  std::vector<std::string> progress;
  // The condition also does the recording: it is called for every snapshot of the labels and notes
  // the progress text before it decides whether the wait is over.
  Labels last = wait_for_labels(app->window, [&](const Labels& seen) {
    // The order of the tests matters: the first character may be read only from a text that is not
    // empty, and back() is valid only once something was recorded. Repeats in a row are dropped,
    // so 1/5, 1/5, 2/5 gives two entries, while a step back would show up as an extra one.
    if (!seen.progress.empty() && seen.progress[0] != '<' &&
        (progress.empty() || progress.back() != seen.progress)) {
      progress.push_back(seen.progress);
    }
    return seen.footer == "2 zone(s) sampled 5 time(s)";
  });
  // There is no 5/5 text: the fifth reading completes the run, and the report takes the place of
  // the progress count.
  EXPECT_EQ(progress, (std::vector<std::string>{"sampling live: 1/5 samples, next in 1 s...",
                                                "sampling live: 2/5 samples, next in 1 s...",
                                                "sampling live: 3/5 samples, next in 1 s...",
                                                "sampling live: 4/5 samples, next in 1 s...",
                                                "report complete"}));
  Labels finished{"report complete",
                  "zones 2 | samples 5/5 | interval 1 s | hottest Composite 60.0 C",
                  "2 zone(s) sampled 5 time(s)"};
  EXPECT_EQ(wait_for_labels(app->window, finished), finished) << "last seen " << last;
  close_normally(*app);
}

// ---- Theme colours of the entries ----

struct FaceCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  // The colour as 0xRRGGBB, the layout that near() takes apart.
  std::uint32_t expected;
  int tolerance;  // per channel
};

void PrintTo(const FaceCase& c, std::ostream* out) { *out << c.name; }

bool near(std::uint32_t a, std::uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0}) {
    // Each channel becomes an int before the subtraction, because an unsigned difference would
    // wrap below zero. For 0x3b4252 and 0x383f4e the differences are 3, 3 and 4, within a
    // tolerance of 6; for 0x494f5e they are 14, 13 and 12, which is too far. Bits above the lowest
    // 24 are ignored.
    int difference = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
    if (std::abs(difference) > tolerance) return false;
  }
  return true;
}

class EntryFace : public testing::TestWithParam<FaceCase> {};

TEST_P(EntryFace, IsTheThemeSurfaceOrWhite) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const FaceCase& c = GetParam();
  auto app = e2e::launch(
      {.args = c.args, .env = c.env, .sysfs_fixture = project_fixture("sysfs/empty")});
  ASSERT_TRUE(app->has_window());
  // The self-test's output comes after the first paint has been sent.
  run_selftest_as_barrier(*app);
  // Inside the Count entry, right of its "5" and clear of the outline.
  constexpr e2e::Point face_spot = e2e::in_widget("count_entry", 40, 25);
  std::uint32_t face = app->window.pixel(face_spot.x, face_spot.y);
  // The paint was sent before the self-test's output, but the X server may not have drawn it yet,
  // so the pixel is read again every 20 ms for up to five seconds. After that the last colour read
  // goes into the failure message.
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       !near(face, c.expected, c.tolerance) && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(20ms);
    face = app->window.pixel(face_spot.x, face_spot.y);
  }
  EXPECT_TRUE(near(face, c.expected, c.tolerance))
      << "face " << e2e::rgb_text(face) << ", expected " << e2e::rgb_text(c.expected) << " ±"
      << c.tolerance;
  close_normally(*app);
}

// The option and the environment variable must lead to the same nord colour. The flat cases allow
// no deviation; only the shaded face needs a tolerance, as its colour depends on the height at
// which the pixel is taken.
INSTANTIATE_TEST_SUITE_P(
    Themes, EntryFace,
    testing::Values(
        FaceCase{"no_theme", {}, {}, 0xffffff, 0},
        // Without a theme rounding stays off whatever the variable says.
        FaceCase{"no_theme_rounding_asked_for", {}, {{"QUILLKIT_ROUNDED", "1"}}, 0xffffff, 0},
        FaceCase{"nord_flat", {"--theme", "nord"}, {{"QUILLKIT_ROUNDED", "0"}}, 0x3b4252, 0},
        FaceCase{"nord_variable_flat", {}, {{"QUILLKIT_THEME", "nord"}, {"QUILLKIT_ROUNDED", "0"}},
                 0x3b4252, 0},
        // Rounded, the face is shaded from slightly lighter at the top to slightly darker
        // at the bottom (#3b4252 lightened by 7% is #494f5e, darkened by 5% #383f4e).
        FaceCase{"nord_rounded", {"--theme", "nord"}, {}, 0x3b4252, 6}),
    [](const testing::TestParamInfo<FaceCase>& info) { return info.param.name; });

}  // namespace
