/*
 * Runs the sampler on a clock that the tests supply, so no test waits for real time. sample_now
 * starts a run and takes its first reading at once, and live_tick takes one more whenever the time
 * it is given has reached next_due. When the last planned reading is in, the run stops being live
 * and the full table goes to the console. MonitorState carries the run from one call to the next,
 * so the calls must share one state and pass rising times. RecordingView stands at the other end
 * and keeps what the run reports, which the tests compare word for word.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/monitor/monitor_actions.h"
#include "app/monitor/sampling.h"
#include "tests/unit/app/recording_view.h"
#include "tests/support/sysfs_tree.h"

namespace {

// The expected tables rest on this tree: x86_pkg_temp reads 40 C and Composite 60 C.
// EverySensorHidden writes to a SysfsTree built from it, not to this path.
const std::string two_zones = fixture_tree("two_zones");

// GoogleTest builds a new fixture object for each test, so a run left live by one test can't reach
// the next.
struct Sampling : ::testing::Test {
  std::unique_ptr<MonitorState> state = std::make_unique<MonitorState>();
  RecordingView recorder;
  // Must stay below recorder: members are initialised in the order they are declared, and this
  // initialiser calls recorder.view().
  MonitorView view = recorder.view();
};

// Five readings are taken, at 100.0, 101.4, 102.0, 103.7 and 104.0. A tick exactly at the due time
// counts as due, as 102.0 and 104.0 show.
TEST_F(Sampling, LiveRunTakesOneReadingPerDueTime) {
  sample_now(*state, view, recorder.plan(), 100.0, two_zones);
  EXPECT_TRUE(state->live);
  EXPECT_EQ(state->next_due, 101.0);
  EXPECT_EQ(recorder.progress, (std::vector<std::string>{"sampling live: 1/5 samples, next in 1 s..."}));
  EXPECT_EQ(recorder.status.back(), "zones 2 | samples 1/5 | interval 1 s | hottest Composite 60.0 C");
  // The view gets a report with both zones after the first reading already; the console table
  // comes at the end of the run.
  EXPECT_EQ(recorder.last_report.rows.size(), 2u);
  EXPECT_EQ(recorder.repaints, 1);

  live_tick(*state, view, 100.9);  // not due yet
  EXPECT_EQ(state->samples.taken, 1);
  EXPECT_EQ(recorder.repaints, 1);

  // Late ticks: the schedule stays on the grid of the first due time.
  live_tick(*state, view, 101.4);
  // The reading was due at 101.0 and came at 101.4. The next one is due at 101.0 + 1 = 102.0, not
  // at 101.4 + 1 = 102.4, so lateness does not add up over a run.
  EXPECT_EQ(state->next_due, 102.0);
  live_tick(*state, view, 102.0);
  live_tick(*state, view, 103.7);
  EXPECT_EQ(state->next_due, 104.0);
  // Four readings are in by now, and nothing may reach the console before the fifth.
  EXPECT_EQ(recorder.console(), "");
  live_tick(*state, view, 104.0);

  EXPECT_FALSE(state->live);
  EXPECT_EQ(recorder.progress, (std::vector<std::string>{
                                   "sampling live: 1/5 samples, next in 1 s...",
                                   "sampling live: 2/5 samples, next in 1 s...",
                                   "sampling live: 3/5 samples, next in 1 s...",
                                   "sampling live: 4/5 samples, next in 1 s...",
                                   "report complete",
                               }));
  // The history column has one bar per reading, so five bars here and a single one in
  // CountOneFinishesAtOnce.
  EXPECT_EQ(recorder.console(),
            "zone                     cur     min     max  history\n"
            "x86_pkg_temp           40.0C   40.0C   40.0C  ▅▅▅▅▅\n"
            "Composite              60.0C   60.0C   60.0C  ▅▅▅▅▅\n"
            "2 zone(s) sampled 5 time(s)\n");
  EXPECT_EQ(state->summary, "2 zone(s) sampled 5 time(s)");
  EXPECT_EQ(recorder.last_report.footer, "2 zone(s) sampled 5 time(s)");
  // One repaint per reading: the last reading and the finished report share the fifth.
  EXPECT_EQ(recorder.repaints, 5);

  live_tick(*state, view, 200.0);  // the run is over
  EXPECT_EQ(recorder.repaints, 5);
}

// The first reading is also the last, so the run never goes live. The 30 s interval has no effect,
// and no "sampling live" message appears.
TEST_F(Sampling, CountOneFinishesAtOnce) {
  recorder.count = "1";
  recorder.interval = "30";
  sample_now(*state, view, recorder.plan(), 0.0, two_zones);
  EXPECT_FALSE(state->live);
  EXPECT_EQ(recorder.progress, (std::vector<std::string>{"report complete"}));
  EXPECT_EQ(recorder.console(),
            "zone                     cur     min     max  history\n"
            "x86_pkg_temp           40.0C   40.0C   40.0C  ▅\n"
            "Composite              60.0C   60.0C   60.0C  ▅\n"
            "2 zone(s) sampled 1 time(s)\n");
}

// With no time between readings, sample_now takes all three itself and no live_tick is needed. The
// view is told once, at the end, and the event list also fixes the order: progress, status,
// report, repaint.
TEST_F(Sampling, IntervalZeroTakesEveryReadingBeforeReturning) {
  recorder.count = "3";
  recorder.interval = "0";
  sample_now(*state, view, recorder.plan(), 0.0, two_zones);
  EXPECT_FALSE(state->live);
  EXPECT_EQ(state->samples.taken, 3);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                 "progress: report complete",
                                 "status: zones 2 | samples 3/3 | interval 0 s | hottest Composite 60.0 C",
                                 "report",
                                 "repaint",
                             }));
}

TEST_F(Sampling, SampleNowDuringARunStartsOver) {
  sample_now(*state, view, recorder.plan(), 10.0, two_zones);
  live_tick(*state, view, 11.0);
  ASSERT_EQ(state->samples.taken, 2);
  recorder.count = "3";
  recorder.interval = "2";
  sample_now(*state, view, recorder.plan(), 11.5, two_zones);
  EXPECT_TRUE(state->live);
  EXPECT_EQ(state->samples.taken, 1);
  // Counted from the restart, 11.5 + 2 = 13.5; the old run's due time of 12.0 is dropped.
  EXPECT_EQ(state->next_due, 13.5);
  // The old run had left two readings in this zone. A size of 1 shows that its history was cleared
  // and not just the counter.
  EXPECT_EQ(shown_zones(*state)[0].readings.size(), 1u);
  EXPECT_EQ(recorder.progress.back(), "sampling live: 1/3 samples, next in 2 s...");
}

// Readings that fail during a run repeat the slot's first reading; readings that work
// are taken as they are.
TEST_F(Sampling, FailedReadsRepeatTheFirstReading) {
  SysfsTree tree;
  const char* zones[] = {"changes", "vanishes", "turns_garbage", "turns_empty", "turns_directory", "whole_zone_goes"};
  for (int i = 0; i < 6; ++i) {
    // Zone i starts at 40 + i degrees, so a repeated value shows which slot it came from.
    tree.write("class/thermal/thermal_zone" + std::to_string(i) + "/temp", std::to_string(40000 + 1000 * i) + "\n");
    tree.write("class/thermal/thermal_zone" + std::to_string(i) + "/type", std::string(zones[i]) + "\n");
  }
  recorder.count = "3";
  sample_now(*state, view, recorder.plan(), 0.0, tree.root());
  // The loop at the end uses one index for both names and readings, so all six zones have to be
  // found first.
  ASSERT_EQ(state->sensors.size(), 6u);

  // The files change only after the first reading, which gives each slot a good value to fall back
  // on.
  tree.write("class/thermal/thermal_zone0/temp", "50000\n");
  tree.remove("class/thermal/thermal_zone1/temp");
  tree.write("class/thermal/thermal_zone2/temp", "garbage\n");
  tree.write("class/thermal/thermal_zone3/temp", "");
  // The file has to go before a directory can take its name.
  tree.remove("class/thermal/thermal_zone4/temp");
  tree.make_directory("class/thermal/thermal_zone4/temp");
  tree.remove("class/thermal/thermal_zone5");
  live_tick(*state, view, 1.0);
  live_tick(*state, view, 2.0);

  ASSERT_FALSE(state->live);
  const ShownZones shown = shown_zones(*state);
  ASSERT_EQ(shown.size(), 6u);
  // Zone 0 still works and shows its new 50. Zone 3 began at 43 and then reads an empty file
  // twice, which gives 43, 43, 43.
  const std::vector<std::vector<double>> expected = {
      {40, 50, 50}, {41, 41, 41}, {42, 42, 42}, {43, 43, 43}, {44, 44, 44}, {45, 45, 45},
  };
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(std::vector<double>(shown[i].readings.begin(), shown[i].readings.end()), expected[i]) << zones[i];
  }
}

TEST_F(Sampling, NoSensorReport) {
  SysfsTree empty;
  RecordingView earlier;  // zones of an earlier run
  // This run leaves zones and a live schedule in the shared state, which the next call must clear.
  // It reports to its own view, so recorder sees the second run alone.
  sample_now(*state, earlier.view(), earlier.plan(), 0.0, two_zones);
  sample_now(*state, view, recorder.plan(), 0.0, empty.root());
  EXPECT_FALSE(state->live);
  EXPECT_TRUE(shown_zones(*state).empty());
  EXPECT_EQ(recorder.console(),
            "heatstrip: no temperature sensor found under /sys/class/thermal or /sys/class/hwmon\n"
            "This box (e.g. a VPS) has no readable thermal sensor; nothing is wrong.\n");
  EXPECT_EQ(state->summary, "heatstrip: no temperature sensor found under /sys/class/thermal or /sys/class/hwmon");
  // Report and repaint still come although nothing was read, so the view doesn't keep showing the
  // earlier zones.
  EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                 "progress: no temperature sensor found",
                                 "status: zones 0 | samples 0/5 | interval 1 s | no report yet",
                                 "report",
                                 "repaint",
                             }));
  EXPECT_EQ(recorder.last_report.footer, state->summary);
}

// Sensors there are, but --hide left out every one of them: the report says so rather
// than that the box has none.
TEST_F(Sampling, EverySensorHidden) {
  struct Case {
    const char* what;
    SensorChoice choice;
    bool zone_unreadable;
    std::string line;
  };
  // "nvme *" can't match the plain name Composite. The second row therefore passes only if the
  // patterns are tried on the longer names that its first flag turns on.
  const Case cases[] = {
      {"both", {false, {"*"}}, false, "heatstrip: all 2 sensors are hidden by --hide"},
      {"both by two patterns, distinct names", {true, {"x86*", "nvme *"}}, false,
       "heatstrip: all 2 sensors are hidden by --hide"},
      {"one hidden, the other unreadable", {false, {"Composite"}}, true,
       "heatstrip: the only sensor is hidden by --hide"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SysfsTree tree(two_zones);
    // "none" has no leading integer, so this zone does not count as a sensor. One is left, and the
    // message says "the only sensor" instead of "all 2".
    if (c.zone_unreadable) tree.write("class/thermal/thermal_zone0/temp", "none\n");
    MonitorState run;
    run.sensor_choice = c.choice;
    RecordingView seen;
    sample_now(run, seen.view(), seen.plan(), 0.0, tree.root());
    EXPECT_FALSE(run.live);
    EXPECT_EQ(seen.console(), c.line + "\n");
    EXPECT_EQ(run.summary, c.line);
    EXPECT_EQ(seen.events, (std::vector<std::string>{
                               "progress: all sensors hidden by --hide",
                               "status: zones 0 | samples 0/5 | interval 1 s | no report yet",
                               "report",
                               "repaint",
                           }));
    EXPECT_EQ(seen.last_report.footer, c.line);
  }
}

// A view with no hooks and no output stream must not stop the run: the state still advances and
// the summary is still written.
TEST_F(Sampling, EmptyHooksAreSkipped) {
  MonitorView bare;
  bare.out = nullptr;
  sample_now(*state, bare, RunPlan{}, 0.0, two_zones);  // Count 5, Interval 1 by default
  EXPECT_TRUE(state->live);
  EXPECT_EQ(state->plan.samples, 5);
  EXPECT_EQ(state->plan.interval_s, 1);
  // The reading at 0.0 and these four ticks make up the default five.
  for (double t = 1; t <= 4; ++t) live_tick(*state, bare, t);
  EXPECT_FALSE(state->live);
  EXPECT_EQ(state->summary, "2 zone(s) sampled 5 time(s)");
}

}  // namespace
