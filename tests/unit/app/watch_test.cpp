#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/monitor/monitor_actions.h"
#include "app/monitor/printf_text.h"
#include "app/monitor/sampling.h"
#include "tests/support/sysfs_tree.h"
#include "tests/unit/app/recording_view.h"

// Watches on a fake clock: the monotonic time is what the test hands the actions, the
// wall clock a field the test moves.
namespace {

const std::string zone_temp = "class/thermal/thermal_zone0/temp";
const std::string table_header = "zone                     cur     min     max  history\n";

RunPlan watch_plan(int interval_s, int span_s) {
  RunPlan plan;
  plan.watch = true;
  plan.interval_s = interval_s;
  plan.span_s = span_s;
  return plan;
}

// The clock labels are the machine's local time; the tests read them in UTC.
struct UtcLabels {
  std::string saved;
  bool had = false;
  UtcLabels() {
    if (const char* tz = std::getenv("TZ")) saved = tz, had = true;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  ~UtcLabels() {
    if (had) {
      setenv("TZ", saved.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
};

// A watch's chart content points into the state's lines and asks for its labels: what
// it shows, read while the state has taken no further sample.
std::vector<double> points_of(const ChartSeries& series) {
  std::vector<double> points;
  for (int i = 0; i < point_count(series); ++i) points.push_back(point_at(series, i));
  return points;
}

std::vector<std::string> labels_of(const ChartContent& chart) {
  std::vector<std::string> labels;
  for (int i = 0; i < chart_points(chart); ++i) labels.push_back(chart.x_label_of(i));
  return labels;
}

struct Watch : ::testing::Test {
  SysfsTree tree{fixture_tree("two_zones")};
  std::unique_ptr<MonitorState> state = std::make_unique<MonitorState>();
  RecordingView recorder;
  MonitorView view = recorder.view();
  std::int64_t wall_ms = 1772366400000;  // 2026-03-01T12:00:00Z
  UtcLabels utc;

  void SetUp() override {
    state->wall_clock = [this] { return wall_ms; };
  }
  void start(const RunPlan& plan, double now = 100.0) {
    sample_now(*state, view, plan, now, tree.root());
    ASSERT_TRUE(state->live);
  }
  // The zone reads `celsius` from now on; each tick is one interval later on both clocks.
  void tick_at(double now, int celsius) {
    tree.write(zone_temp, std::to_string(celsius * 1000) + "\n");
    wall_ms = 1772366400000 + std::int64_t((now - 100.0) * 1000);
    live_tick(*state, view, now);
  }
};

TEST_F(Watch, GoesOnPastTheLongestRunWithoutPrinting) {
  start(watch_plan(1, 30));
  EXPECT_EQ(recorder.progress.back(), "watching: 1 samples, next in 1 s...");
  for (int k = 1; k < 100; ++k) tick_at(100.0 + k, 40);
  EXPECT_TRUE(state->live);
  EXPECT_EQ(state->samples.taken, 100);
  EXPECT_EQ(state->next_due, 200.0);
  EXPECT_EQ(recorder.progress.back(), "watching: 100 samples, next in 1 s...");
  EXPECT_EQ(recorder.status.back(), "zones 2 | samples 100 | interval 1 s | hottest Composite 60.0 C");
  EXPECT_EQ(recorder.console(), "") << "the table comes when the watch ends";
  EXPECT_EQ(samples_kept(state->samples), watch_history_readings) << "the history is longer than the span";
  EXPECT_EQ(point_count(recorder.last_report.series[0]), 31) << "30 s at 1 s, the newest included";
}

TEST_F(Watch, ReadingsKeepTheGridAndAStallLeavesOutWhatItMissed) {
  start(watch_plan(2, 60));
  tick_at(102.3, 41);  // late: the next one is still due on the grid
  EXPECT_EQ(state->next_due, 104.0);
  tick_at(103.9, 42);  // not due yet
  EXPECT_EQ(state->samples.taken, 2);
  tick_at(111.0, 43);  // due at 104; 106, 108 and 110 went by unread
  EXPECT_EQ(state->samples.taken, 3);
  EXPECT_EQ(state->next_due, 112.0);

  const std::vector<std::vector<double>> due = {
      // due, now, interval -> next due
      {10, 10, 1, 11}, {10, 10.9, 1, 11}, {10, 11, 1, 12}, {10, 13.5, 1, 14}, {10, 19.99, 5, 20}, {10, 20, 5, 25},
  };
  for (const std::vector<double>& c : due) EXPECT_EQ(next_watch_due(c[0], c[1], c[2]), c[3]) << c[0] << " " << c[1];
}

TEST_F(Watch, TheChartShowsTheSpanWithClockTimes) {
  start(watch_plan(1, 10));
  for (int k = 1; k <= 10; ++k) tick_at(100.0 + k, 40 + k);
  ReportContent chart = recorder.last_report;
  ASSERT_EQ(chart.series.size(), 2u);
  EXPECT_TRUE(chart.scrolls);
  EXPECT_EQ(chart.first_sample, 1);
  EXPECT_EQ(point_count(chart.series[0]), 11) << "the span's both ends";
  EXPECT_EQ(labels_of(chart).front(), "12:00:00");
  EXPECT_EQ(labels_of(chart).back(), "12:00:10");
  EXPECT_DOUBLE_EQ(chart.y_min, 40 - 4.5);
  EXPECT_DOUBLE_EQ(chart.y_max, 60 + 4.5);

  // One more and the oldest drops out at the left.
  tick_at(111.0, 30);
  chart = recorder.last_report;
  EXPECT_EQ(chart.first_sample, 2);
  EXPECT_EQ(point_count(chart.series[0]), 11);
  EXPECT_EQ(points_of(chart.series[0]).front(), 41);
  EXPECT_EQ(points_of(chart.series[0]).back(), 30);
  EXPECT_EQ(labels_of(chart).front(), "12:00:01");

  // After a pause the readings from before it are older than the span: off the chart.
  tree.write(zone_temp, "35000\n");
  wall_ms += 3600 * 1000;
  live_tick(*state, view, 112.0);
  chart = recorder.last_report;
  EXPECT_EQ(chart.first_sample, 13);
  EXPECT_EQ(points_of(chart.series[0]), (std::vector<double>{35}));
  EXPECT_EQ(labels_of(chart), (std::vector<std::string>{"13:00:11"}));
  EXPECT_EQ(samples_kept(state->samples), 13) << "still kept, for the table's history";
}

// Over a span of 20 s at 1 s that fills and then scrolls: the chart draws the same lines
// each time, one point longer until the span is full, its first point then one sample
// later per reading; point i is the reading of sample first_sample + i and is labelled
// with that sample's time. Sample s reads 39 + s and is taken at 12:00:00 + s - 1.
TEST_F(Watch, TheChartScrollsOverTheSameLines) {
  start(watch_plan(1, 20));
  const RollingSeries* line = recorder.last_report.series[0].rolling;
  ASSERT_NE(line, nullptr);
  for (int k = 1; k <= 45; ++k) {
    tick_at(100.0 + k, 40 + k);
    const ReportContent& chart = recorder.last_report;
    SCOPED_TRACE(::testing::Message() << "sample " << k + 1);
    ASSERT_EQ(chart.series[0].rolling, line) << "appended to, not made again";
    const int points = std::min(k + 1, 21);
    ASSERT_EQ(point_count(chart.series[0]), points);
    EXPECT_EQ(chart.first_sample, k + 2 - points);
    for (int i = 0; i < points; i += 5) {
      const int sample = chart.first_sample + i;
      EXPECT_EQ(point_at(chart.series[0], i), 39 + (sample == 1 ? 1 : sample)) << i;
      EXPECT_EQ(chart.x_label_of(i), printf_text("12:00:%02d", sample - 1)) << i;
    }
    // Of the span alone: the rising line's oldest and newest points, and Composite's 60.
    const double lo = std::min(point_at(chart.series[0], 0), 60.0), hi = std::max(60, 40 + k);
    EXPECT_DOUBLE_EQ(chart.y_min, lo - (hi - lo) * 0.2 - 0.5);
  }
}

// The lines follow the table whenever the chart is asked for: after readings the window
// did not see they hold the span's newest, and a new watch starts them again.
TEST_F(Watch, TheChartCatchesUpWithTheTable) {
  MonitorView bare;
  bare.out = nullptr;
  sample_now(*state, bare, watch_plan(1, 20), 100.0, tree.root());
  for (int k = 1; k < 100; ++k) {
    tree.write(zone_temp, std::to_string((40 + k) * 1000) + "\n");
    wall_ms += 1000;
    live_tick(*state, bare, 100.0 + k);
  }
  ChartContent chart = watch_chart(*state);
  EXPECT_EQ(chart.first_sample, 80);
  EXPECT_EQ(points_of(chart.series[0]).front(), 119);
  EXPECT_EQ(points_of(chart.series[0]).back(), 139);
  EXPECT_EQ(labels_of(chart).front(), "12:01:19");

  // Two watches of one reading each: the second's chart has the second's reading.
  tree.write(zone_temp, "55000\n");
  start(watch_plan(1, 20), 300.0);
  tree.write(zone_temp, "66000\n");
  start(watch_plan(1, 20), 301.0);
  EXPECT_EQ(points_of(recorder.last_report.series[0]), (std::vector<double>{66}));
}

// With --distinct a reading that is no temperature is a gap in the watch's lines and the
// list's drawn history, and the list says what became of it.
TEST_F(Watch, WithDistinctALineHasAGapWhereTheReadingWasNoTemperature) {
  state->sensor_choice.distinct = true;
  start(watch_plan(1, 10));
  tick_at(101.0, 41);
  tick_at(102.0, -104);  // what a floating input reads
  tree.write(zone_temp, "garbage\n");
  wall_ms += 1000;
  live_tick(*state, view, 103.0);
  const ReportContent& report = recorder.last_report;
  const std::vector<double> line = points_of(report.series[0]);
  ASSERT_EQ(line.size(), 4u);
  EXPECT_EQ(line[1], 41);
  EXPECT_TRUE(std::isnan(line[2]) && std::isnan(line[3]));
  EXPECT_TRUE(std::isnan(report.history_lines[0].back()));
  EXPECT_EQ(report.rows[0][1], "n/a");
  // The whole watch's lowest and highest are of its real readings: not the -104.
  EXPECT_EQ(report.rows[0][2], printf_text("%.1f", std::min(line[0], 41.0)));
  EXPECT_EQ(report.rows[0][3], printf_text("%.1f", std::max(line[0], 41.0)));
}

TEST_F(Watch, SpansOfAnHourAndMoreAreLabelledInMinutes) {
  start(watch_plan(60, 3600));
  EXPECT_EQ(labels_of(recorder.last_report), (std::vector<std::string>{"12:00"}));
  EXPECT_EQ(state->samples.capacity, 61);
  // A short span keeps the table's history all the same.
  start(watch_plan(2, 10));
  EXPECT_EQ(state->samples.capacity, watch_history_readings);
}

// The list and the table: the latest reading, the lowest and highest of the whole watch,
// the most recent readings as history.
TEST_F(Watch, StopPrintsTheTableOfTheWholeWatch) {
  start(watch_plan(1, 10));
  tick_at(101.0, 90);  // the highest, long gone from the span by the end
  for (int k = 2; k < 40; ++k) tick_at(100.0 + k, 40 + k % 2);
  // The last 32 readings alternate 40, 41, …, 41.
  std::string ramp, blocks, flat;
  for (int k = 0; k < watch_history_readings; ++k) {
    ramp += k % 2 == 0 ? "." : "@";
    blocks += k % 2 == 0 ? "▁" : "█";
    flat += "▅";
  }
  EXPECT_EQ(recorder.last_report.rows[0], (std::vector<std::string>{"x86_pkg_temp", "41.0", "40.0", "90.0", ramp}));
  stop_sampling(*state, view);
  EXPECT_FALSE(state->live);
  EXPECT_EQ(recorder.console(), table_header + "x86_pkg_temp           41.0C   40.0C   90.0C  " + blocks +
                                    "\nComposite              60.0C   60.0C   60.0C  " + flat +
                                    "\n2 zone(s) sampled 40 time(s)\n");
  EXPECT_EQ(state->summary, "2 zone(s) sampled 40 time(s)");
  EXPECT_EQ(recorder.last_report.footer, "2 zone(s) sampled 40 time(s)");
  EXPECT_EQ(recorder.progress.back(), "watch stopped");
  const size_t printed = recorder.console().size();
  stop_sampling(*state, view);
  EXPECT_EQ(recorder.console().size(), printed) << "a second Stop does nothing";
}

TEST_F(Watch, ANewWatchOrExampleDataEndsTheOldOneWithItsTable) {
  start(watch_plan(1, 10));
  tick_at(101.0, 41);
  start(watch_plan(1, 10), 102.0);
  EXPECT_EQ(recorder.console(), table_header +
                                    "x86_pkg_temp           41.0C   40.0C   41.0C  ▁█\n"
                                    "Composite              60.0C   60.0C   60.0C  ▅▅\n"
                                    "2 zone(s) sampled 2 time(s)\n");
  EXPECT_EQ(state->samples.taken, 1) << "the new watch has its first reading";
  show_example_data(*state, view, watch_plan(1, 10));
  EXPECT_FALSE(state->live);
  EXPECT_FALSE(state->plan.watch) << "the synthetic zones are a run";
  EXPECT_NE(recorder.console().find("2 zone(s) sampled 1 time(s)\n"), std::string::npos);
  EXPECT_EQ(recorder.status.back(), "zones 4 | samples 5/5 | interval 1 s | hottest nvme 57.0 C");
}

// A day at one reading a second holds no more than the span's readings.
TEST_F(Watch, ADayKeepsOnlyItsSpan) {
  MonitorView bare;
  bare.out = nullptr;
  sample_now(*state, bare, watch_plan(1, 600), 0.0, tree.root());
  for (int k = 1; k < 86400; ++k) {
    wall_ms += 1000;
    live_tick(*state, bare, double(k));
  }
  EXPECT_EQ(state->samples.taken, 86400);
  EXPECT_EQ(state->samples.times_ms.size(), 601u);
  EXPECT_EQ(state->samples.readings.size(), 2u * 601);
  EXPECT_LE(state->samples.readings.capacity(), 2u * 601) << "reserved once, never grown";
  EXPECT_EQ(labels_of(watch_chart(*state)).size(), 601u);
  EXPECT_EQ(labels_of(watch_chart(*state)).back(), "11:59:59") << "a day later, less the last second";
}

}  // namespace
