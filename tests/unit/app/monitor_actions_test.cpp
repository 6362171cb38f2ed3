#include <gtest/gtest.h>

#include <memory>

#include "app/monitor/monitor_actions.h"
#include "app/monitor/selftest.h"
#include "tests/unit/app/recording_view.h"
#include "tests/support/synthetic_reports.h"
#include "tests/support/sysfs_tree.h"

namespace {

const std::string& selftest_report = synthetic_reports::selftest_report;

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
  const Case cases[] = {
      {"5", {41, 44, 47, 57}, "zones 4 | samples 5/5 | interval 1 s | hottest nvme 57.0 C", ".#+-@"},
      {"3", {38, 41, 51, 54}, "zones 4 | samples 3/3 | interval 1 s | hottest nvme 54.0 C", ".@+"},
      {"0", {35, 45, 48, 58}, "zones 4 | samples 1/1 | interval 1 s | hottest nvme 58.0 C", "+"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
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
  EXPECT_EQ(state->sensors.size(), 2u);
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

  const size_t events = recorder.events.size();
  stop_sampling(*state, view);
  live_tick(*state, view, 2.0);
  EXPECT_EQ(recorder.events.size(), events);
  EXPECT_EQ(recorder.console(), "heatstrip: stopped after 2 of 5 samples\n");
}

TEST_F(Actions, StopWithoutALiveRunDoesNothing) {
  stop_sampling(*state, view);  // before any run
  EXPECT_TRUE(recorder.events.empty());

  recorder.count = "1";
  sample_now(*state, view, recorder.plan(), 0.0, fixture_tree("two_zones"));  // a finished run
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

}  // namespace
