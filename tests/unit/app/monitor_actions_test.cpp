/*
 * Drives the monitor's actions without a window. RecordingView stands behind the MonitorView the
 * actions write to and keeps console text, status, progress and reports, so a test calls an action
 * and then compares what was shown with what the state holds. Time is passed in as a number, so
 * most runs advance by direct calls to live_tick. The Presses fixture differs: it reads on the
 * program's reader threads and has to wait for them.
 */
#include <gtest/gtest.h>

#include <poll.h>

#include <chrono>
#include <limits>
#include <memory>

#include "app/monitor/monitor_actions.h"
#include "app/monitor/sampling.h"
#include "app/monitor/selftest.h"
#include "app/sensors/reader_pool.h"
#include "tests/unit/app/recording_view.h"
#include "tests/support/synthetic_reports.h"
#include "tests/support/sysfs_tree.h"

namespace {

const std::string& selftest_report = synthetic_reports::selftest_report;

// Members are built in the order they stand, and `view` is made from `recorder`, so the recorder
// has to come first.
struct Actions : ::testing::Test {
  std::unique_ptr<MonitorState> state = std::make_unique<MonitorState>();
  RecordingView recorder;
  MonitorView view = recorder.view();
};

struct NamedReadings {
  const char* name;
  std::vector<double> readings;
};

TEST(StatusLine, Texts) {
  struct Case {
    std::vector<NamedReadings> zones;
    int wanted;
    int interval;
    const char* text;
  };
  // The hottest is judged by each zone's newest reading: a and b both end at 50, and a comes
  // first. The last digit follows the binary value, which for 40.05 and 273.15 lies just under the
  // half, hence 40.0 and -273.1.
  const Case cases[] = {
      {{}, 5, 1, "zones 0 | samples 0/5 | interval 1 s | no report yet"},
      {{{"a", {40, 50}}, {"b", {45, 50}}, {"c", {49, 49}}}, 5, 2,
       "zones 3 | samples 2/5 | interval 2 s | hottest a 50.0 C"},  // a tie keeps the first
      {{{"a", {40}}, {"b", {-3.25}}, {"c", {40.05}}}, 1, 0, "zones 3 | samples 1/1 | interval 0 s | hottest c 40.0 C"},
      {{{"cold", {-273.15}}}, 64, 3600, "zones 1 | samples 1/64 | interval 3600 s | hottest cold -273.1 C"},
  };
  for (const Case& c : cases) {
    std::vector<ZoneView> zones;
    for (const NamedReadings& zone : c.zones) zones.push_back({zone.name, zone.readings});
    EXPECT_EQ(status_line_text(zones, {c.wanted, c.interval}), c.text);
  }
}

TEST(StatusLine, TheHottestSaysItsLevelAndLimitInTheUnitShown) {
  const std::vector<double> hot = {99, 101}, warm = {85, 85.5}, cool = {40, 40};
  struct Case {
    SensorLevel level;
    TemperatureUnit unit;
    const char* hottest;
  };
  // The reading and the limit are converted alike: 101 C is 213.8 F and 100 C is 212 F. The limit
  // named is that of the level, and without a level of high or crit there is none, although both
  // limits are set.
  const Case cases[] = {
      {SensorLevel::crit, TemperatureUnit::celsius, "hottest Core 0 101.0 C (crit 100 C)"},
      {SensorLevel::high, TemperatureUnit::celsius, "hottest Core 0 101.0 C (high 84.5 C)"},
      {SensorLevel::normal, TemperatureUnit::celsius, "hottest Core 0 101.0 C"},
      {SensorLevel::unknown, TemperatureUnit::fahrenheit, "hottest Core 0 213.8 F"},
      {SensorLevel::crit, TemperatureUnit::fahrenheit, "hottest Core 0 213.8 F (crit 212 F)"},
  };
  for (const Case& c : cases) {
    // The hottest zone stands in the middle, so neither taking the first nor the last zone would
    // pass.
    std::vector<ZoneView> zones = {{"Core 1", warm}, {"Core 0", hot}, {"pch", cool}};
    zones[1].level = c.level;
    zones[1].high = 84.5;
    zones[1].crit = 100;
    zones[0].level = SensorLevel::high;  // not the hottest: not named
    EXPECT_EQ(status_line_text(zones, {5, 1}, c.unit), std::string("zones 3 | samples 2/5 | interval 1 s | ") + c.hottest);
  }
}

// With --distinct the hottest is of the zones whose newest reading is a real temperature.
TEST(StatusLine, HottestCountsOnlyOkReadings) {
  const double gap = std::numeric_limits<double>::quiet_NaN();
  // The highest number, 113, is on the implausible input, so picking by value alone would name the
  // wrong zone.
  const std::vector<double> board = {113}, cpu = {45}, gpu = {gap};
  const std::vector<ReadingState> floating = {ReadingState::implausible}, ok = {ReadingState::ok},
                                  asleep = {ReadingState::asleep};
  const std::vector<ZoneView> zones = {{"AUXTIN1", board, std::nullopt, floating},
                                       {"Package id 0", cpu, std::nullopt, ok},
                                       {"amdgpu edge", gpu, std::nullopt, asleep}};
  EXPECT_EQ(status_line_text(zones, {5, 1}), "zones 3 | samples 1/5 | interval 1 s | hottest Package id 0 45.0 C");
  // Without the one ok zone there are still zones and samples to count, but no hottest.
  const std::vector<ZoneView> none_ok = {zones[0], zones[2]};
  EXPECT_EQ(status_line_text(none_ok, {5, 1}), "zones 2 | samples 1/5 | interval 1 s | hottest n/a");
}

TEST_F(Actions, SelftestPrintsTheFixedTableAndPasses) {
  run_selftest(view);
  EXPECT_EQ(recorder.console(), selftest_report);
  EXPECT_EQ(recorder.events, (std::vector<std::string>{"progress: selftest: PASS", "repaint"}));
}

TEST_F(Actions, SelftestLeavesALiveRunAlone) {
  sample_now(*state, view, recorder.plan(), 0.0, fixture_tree("two_zones"));
  ASSERT_TRUE(state->live);
  run_selftest(view);
  EXPECT_TRUE(state->live);
  // sample_now takes the first reading itself, so one sample is there without a tick. The single
  // status and report further down are from that call; the selftest must add none.
  EXPECT_EQ(state->samples.taken, 1);
  EXPECT_EQ(shown_zones(*state)[0].name, "x86_pkg_temp");
  EXPECT_EQ(shown_zones(*state)[1].name, "Composite");
  EXPECT_EQ(recorder.status.size(), 1u);
  EXPECT_EQ(recorder.reports, 1);
}

TEST(SelftestDifference, NamesTheFirstDifferingLine) {
  struct Case {
    std::string report;
    const char* difference;  // nullptr: none
  };
  const std::string good = selftest_report;
  std::string wrong_row = good;
  wrong_row.replace(wrong_row.find("57.0C"), 5, "58.0C");
  const Case cases[] = {
      {good, nullptr},
      {wrong_row, "line 5: expected \"nvme                   57.0C   54.0C   59.0C  ▇▄▁█▅\", "
                  "got \"nvme                   58.0C   54.0C   59.0C  ▇▄▁█▅\""},
      {good.substr(0, good.size() - 40), "line 7: expected \"selftest: ok (4 mock zones x 5 samples)\", got \"\""},
      {good + "extra\n", "line 8: expected \"\", got \"extra\""},
      {good.substr(0, good.size() - 1), "output differs in its line ends"},
      {"", "line 1: expected \"zone                     cur     min     max  history\", got \"\""},
  };
  for (const Case& c : cases) {
    const std::optional<std::string> difference = selftest_difference(c.report);
    if (!c.difference) {
      EXPECT_EQ(difference, std::nullopt);
    } else {
      EXPECT_EQ(difference, std::optional<std::string>(c.difference));
    }
  }
}

TEST_F(Actions, SelftestFailPathReportsWhatDiffered) {
  const std::string broken_table =
      "zone                     cur     min     max  history\n"
      "x86_pkg_temp           41.0C   35.0C   41.0C  ▁▇▅▂█\n"
      "4 zone(s) sampled 5 time(s)\n";
  EXPECT_FALSE(publish_selftest(view, broken_table, 4, 5));
  EXPECT_EQ(recorder.console(),
            broken_table +
                "selftest: FAIL (line 3: expected \"acpitz                 44.0C   41.0C   46.0C  ▇▄▁█▅\", "
                "got \"4 zone(s) sampled 5 time(s)\")\n");
  EXPECT_EQ(recorder.progress, (std::vector<std::string>{"selftest: FAIL"}));
}

TEST_F(Actions, ExampleData) {
  struct Case {
    const char* count;
    std::vector<double> currents;
    const char* status;
    const char* list_history;  // of the first zone
  };
  // A count of "0" is raised to one sample, which the status shows as 1/1. The list draws its
  // history in ASCII glyphs, and a single reading, having no range to scale by, gets the middle
  // one.
  const Case cases[] = {
      {"5", {41, 44, 47, 57}, "zones 4 | samples 5/5 | interval 1 s | hottest nvme 57.0 C", ".#+-@"},
      {"3", {38, 41, 51, 54}, "zones 4 | samples 3/3 | interval 1 s | hottest nvme 54.0 C", ".@+"},
      {"0", {35, 45, 48, 58}, "zones 4 | samples 1/1 | interval 1 s | hottest nvme 58.0 C", "+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    // These hide the fixture's own state and recorder, so the counts of a case, such as its one
    // repaint, start from zero.
    auto state = std::make_unique<MonitorState>();
    RecordingView recorder;
    recorder.count = c.count;
    show_example_data(*state, recorder.view(), recorder.plan());
    std::vector<double> currents;
    for (const ZoneView& zone : shown_zones(*state)) currents.push_back(zone.readings.back());
    EXPECT_EQ(currents, c.currents);
    EXPECT_EQ(recorder.status.back(), c.status);
    EXPECT_EQ(recorder.progress.back(), "mock data (synthetic zones)");
    EXPECT_EQ(recorder.last_report.rows.at(0).at(4), c.list_history);
    EXPECT_EQ(recorder.last_report.footer, state->summary);
    EXPECT_EQ(recorder.repaints, 1);
  }
}

TEST_F(Actions, ExampleDataConsoleTable) {
  show_example_data(*state, view, recorder.plan());
  const std::string& table = synthetic_reports::example_table_5;
  EXPECT_EQ(recorder.console(), table);
  EXPECT_EQ(state->summary, "4 zone(s) sampled 5 time(s)");

  recorder.count = "0";
  show_example_data(*state, view, recorder.plan());
  // The console text adds up over both calls, so the first table is expected again in front of the
  // second.
  EXPECT_EQ(recorder.console(), table +
                                    "zone                     cur     min     max  history\n"
                                    "x86_pkg_temp           35.0C   35.0C   35.0C  ▅\n"
                                    "acpitz                 45.0C   45.0C   45.0C  ▅\n"
                                    "iwlwifi_1              48.0C   48.0C   48.0C  ▅\n"
                                    "nvme                   58.0C   58.0C   58.0C  ▅\n"
                                    "4 zone(s) sampled 1 time(s)\n");
}

TEST_F(Actions, ExampleDataEndsALiveRunSilently) {
  sample_now(*state, view, recorder.plan(), 0.0, fixture_tree("two_zones"));
  ASSERT_TRUE(state->live);
  show_example_data(*state, view, recorder.plan());
  EXPECT_FALSE(state->live);
  EXPECT_EQ(shown_zones(*state).size(), 4u);
  // The example zones are shown in place of the run's, but the two sensors found earlier stay in
  // the state.
  EXPECT_EQ(state->sensors.size(), 2u);
  // A tick long after the next reading would have been due must change nothing. The first zone has
  // the same name in both sets, so it is the five readings, against one from the run, that show
  // the example data is still there.
  live_tick(*state, view, 5.0);
  EXPECT_EQ(shown_zones(*state)[0].name, "x86_pkg_temp");
  EXPECT_EQ(shown_zones(*state)[0].readings.size(), 5u);
}

TEST_F(Actions, StopAfterTwoOfFive) {
  sample_now(*state, view, recorder.plan(), 0.0, fixture_tree("two_zones"));
  live_tick(*state, view, 1.0);
  stop_sampling(*state, view);
  EXPECT_FALSE(state->live);
  EXPECT_EQ(recorder.console(), "heatstrip: stopped after 2 of 5 samples\n");
  EXPECT_EQ(state->summary, "heatstrip: stopped after 2 of 5 samples");
  EXPECT_EQ(recorder.last_report.footer, "heatstrip: stopped after 2 of 5 samples");
  EXPECT_EQ(recorder.status.back(), "zones 2 | samples 2/5 | interval 1 s | hottest Composite 60.0 C");
  EXPECT_EQ(recorder.progress.back(), "stopped");
  EXPECT_EQ(shown_zones(*state)[0].readings.size(), 2u);

  // From here on the run is over, so a second stop and a late tick must not cause a single further
  // event.
  const size_t events = recorder.events.size();
  stop_sampling(*state, view);
  live_tick(*state, view, 2.0);
  EXPECT_EQ(recorder.events.size(), events);
  EXPECT_EQ(recorder.console(), "heatstrip: stopped after 2 of 5 samples\n");
}

// The list's HISTORY is drawn as a line of the zone's readings with --distinct and in a
// watch, and stays the ramp's glyphs in a run's default look; the cell's text is the
// ramp either way.
TEST_F(Actions, HistoryIsDrawnWithDistinctAndInAWatch) {
  struct Case {
    const char* name;
    bool watch, distinct, example;
    bool drawn;
  };
  const Case cases[] = {
      {"a run", false, false, false, false},
      {"a run with --distinct", false, true, false, true},
      {"a watch", true, false, false, true},
      {"example data", false, false, true, false},
      {"example data with --distinct", false, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new state for each case, as `distinct` is kept there. The recorder is shared, but each
    // case replaces its last report.
    state = std::make_unique<MonitorState>();
    state->sensor_choice.distinct = c.distinct;
    RunPlan plan;
    plan.samples = 3;
    plan.interval_s = c.watch ? 1 : 0;
    plan.watch = c.watch;
    if (c.example) {
      show_example_data(*state, view, plan);
    } else {
      sample_now(*state, view, plan, 0.0, fixture_tree("two_zones"));
    }
    const ReportContent& report = recorder.last_report;
    ASSERT_FALSE(report.rows.empty());
    // No lines at all is how a report says that the glyphs are to be used.
    if (!c.drawn) {
      EXPECT_TRUE(report.history_lines.empty());
      continue;
    }
    const ShownZones zones = shown_zones(*state);
    // One line for each zone in the same order; fatal, because the loop below indexes by zone.
    ASSERT_EQ(report.history_lines.size(), zones.size());
    for (size_t r = 0; r < zones.size(); ++r) {
      EXPECT_EQ(report.history_lines[r], std::vector<double>(zones[r].readings.begin(), zones[r].readings.end()));
      EXPECT_EQ(report.rows[r][history_column], ramp_sparkline(zones[r].readings));
    }
  }
}

TEST_F(Actions, StopWithoutALiveRunDoesNothing) {
  stop_sampling(*state, view);  // before any run
  EXPECT_TRUE(recorder.events.empty());

  recorder.count = "1";
  sample_now(*state, view, recorder.plan(), 0.0, fixture_tree("two_zones"));  // a finished run
  // The count is taken again after each setup step, so that only events from the stop itself would
  // show as a difference.
  size_t events = recorder.events.size();
  stop_sampling(*state, view);
  EXPECT_EQ(recorder.events.size(), events);

  show_example_data(*state, view, recorder.plan());
  events = recorder.events.size();
  stop_sampling(*state, view);
  EXPECT_EQ(recorder.events.size(), events);
  EXPECT_EQ(recorder.console().find("stopped"), std::string::npos);
  EXPECT_EQ(state->summary, "4 zone(s) sampled 1 time(s)");
}

/* Presses while reads are out on the program's reader threads */

struct Presses : Actions {
  const std::string two_zones = fixture_tree("two_zones");
  // With readers set, reads happen on the pool's threads and a press can return while they are
  // still out, which is what these tests need.
  Presses() { state->sampler.use_readers(&reader_pool()); }

  // True when the press started a run at once, false when it was put behind the one still reading.
  bool press() { return press_sample_now(*state, view, recorder.plan(), monotonic_seconds(), two_zones); }
  // A press waits a moment for quick reads; when they are all back by then, there is no
  // run still taking its readings for the next press to wait behind.
  bool still_reading() { return taking_readings_at_once(*state); }
  // Takes in what comes back until nothing is taken at once and no press waits; a
  // guard, not a measure, ends a hung wait.
  void settle() {
    const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((taking_readings_at_once(*state) || !state->pending_runs.empty()) &&
           std::chrono::steady_clock::now() < guard) {
      pollfd ready{run_ready_fd(*state), POLLIN, 0};
      // Sleeps until a read is back, but at most 10 ms, so that the loop condition and its
      // deadline are looked at again even if nothing arrives.
      poll(&ready, 1, 10);
      live_tick(*state, view, monotonic_seconds());
    }
    // An ASSERT in a helper returns from the helper alone; the calling test is marked as failed
    // but goes on.
    ASSERT_FALSE(taking_readings_at_once(*state));
  }
  size_t reports_in_console(const std::string& summary) {
    // Counts every occurrence by searching again from one character past the last hit.
    const std::string text = recorder.console();
    size_t found = 0;
    for (size_t at = text.find(summary); at != std::string::npos; at = text.find(summary, at + 1)) ++found;
    return found;
  }
};

TEST_F(Presses, DuringARunWithoutAnIntervalEachWaitsItsTurnAndIsReported) {
  recorder.count = "3";
  recorder.interval = "0";
  EXPECT_TRUE(press());
  // Whether the reads are still out depends on timing. If they are back already there is nothing
  // to wait behind, so the test is skipped rather than failed.
  if (!still_reading()) GTEST_SKIP() << "the first run's reads were all back within its press";
  EXPECT_FALSE(press());
  recorder.count = "2";  // a waiting press keeps the entries it was made with
  EXPECT_FALSE(press());
  settle();
  // The first run and the first waiting press were both made with a count of 3, the last with 2;
  // each gives its own report, and none is merged or dropped.
  EXPECT_EQ(reports_in_console("2 zone(s) sampled 3 time(s)\n"), 2u);
  EXPECT_EQ(reports_in_console("2 zone(s) sampled 2 time(s)\n"), 1u);
  EXPECT_FALSE(run_busy(*state));
}

TEST_F(Presses, DuringAnIntervalRunWaitForItsFirstReadingThenStartAgain) {
  EXPECT_TRUE(press());
  if (!still_reading()) GTEST_SKIP() << "the run's discovery was back within its press";
  EXPECT_FALSE(press());  // its discovery is out
  settle();
  EXPECT_TRUE(state->live);
  EXPECT_EQ(state->samples.taken, 1);
  EXPECT_TRUE(press());  // the run is past what it takes at once: it starts again now
  settle();
  // One reading, not two: the press started the run afresh instead of adding to it. The console
  // stays empty because no run got as far as its summary.
  EXPECT_EQ(state->samples.taken, 1);
  EXPECT_EQ(recorder.console(), "");
}

TEST_F(Presses, StopForgetsThoseWaiting) {
  recorder.interval = "0";
  EXPECT_TRUE(press());
  if (!still_reading()) GTEST_SKIP() << "the first run's reads were all back within its press";
  EXPECT_FALSE(press());
  stop_sampling(*state, view);
  // Lets reads that were out at the stop come back, to show that they do not revive the run or
  // start a waiting one.
  settle();
  EXPECT_TRUE(state->pending_runs.empty());
  EXPECT_FALSE(run_busy(*state));
  // A finished run's summary says "sampled", while the stop message says "samples", so this finds
  // completed runs and not the stop.
  EXPECT_EQ(reports_in_console("sampled"), 0u);
}

}  // namespace
