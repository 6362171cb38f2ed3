#pragma once
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/monitor/sample_table.h"
#include "app/monitor/sensor_level.h"
#include "app/monitor/temperature_units.h"
#include "toolkit/render/rgb.h"
#include "toolkit/widgets/rolling_series.h"

// A watch's figures over every reading it took, where a zone's readings are only its
// most recent ones.
struct WatchFigures {
  double lo = 0;
  double hi = 0;
  int taken = 0;
};

// One zone as the reports show it: its name and its readings, degrees C oldest first. A
// view into tables kept elsewhere (the run's, or the synthetic zones').
struct ZoneView {
  std::string_view name;
  std::span<const double> readings;
  std::optional<WatchFigures> whole = std::nullopt;  // in a watch
  // With --distinct, what became of each reading: a reading without a value is NaN and
  // shown by its state's word, an implausible one marked, and the lowest, highest and
  // hottest are of ok readings only (a watch's whole figures too). Empty: every reading
  // is taken as ok, as the default mode and the example data show them.
  std::span<const ReadingState> states = {};
  // Against the sensor's limits (sensor_level.h): the level of its last ok reading, and
  // the limits that level goes by, degrees C.
  SensorLevel level = SensorLevel::unknown;
  std::optional<double> high = std::nullopt, crit = std::nullopt;
};

/* One reading as the reports show it */
// An ok reading's value: the real temperatures that the hottest, the lowest and highest
// and the chart's range go by. Every reading is, without states.
bool ok_at(const ZoneView& zone, size_t k);
// Its readings as a chart line draws them: the ok ones, every other NaN, a gap.
std::vector<double> charted_readings(const ZoneView& zone);
// The zone's newest reading as the list shows it, in the unit shown: "41.5", "113.0?" for
// an implausible one, or with no value "asleep", "stalled" or "n/a".
std::string current_text(const ZoneView& zone, TemperatureUnit unit = TemperatureUnit::celsius);

// A line of the chart: a run's readings, copied, or a watch's, which the monitor state
// keeps as they arrive (see watch_chart).
struct ChartSeries {
  std::string name;
  std::vector<double> readings;            // a run's
  const RollingSeries* rolling = nullptr;  // a watch's
  // The sensor's limits, marked on the chart while the pointer is on its line.
  std::optional<double> high = std::nullopt, crit = std::nullopt;
};
int point_count(const ChartSeries& series);
double point_at(const ChartSeries& series, int i);

// What the zone graph shows: a line per series, coloured by series_colour of its index,
// over a fixed y range. The graph's view shows every point (view_start 0, view_count 0),
// except that in a watch, whose chart scrolls, a view zoomed into it stays where it was.
struct ChartContent {
  double y_min = 0;
  double y_max = 1;
  std::vector<std::string> x_labels;  // a run's: "1" .. "N"
  // A watch's: the clock time of the point at an index, asked for the labels drawn only.
  std::function<std::string(int index)> x_label_of;
  std::vector<ChartSeries> series;
  bool scrolls = false;
  int first_sample = 1;  // the number of the sample at the first point
};
// Of the first series; every series has as many.
int chart_points(const ChartContent& chart);

// How the list shows a zone's history: the ramp's glyphs, or a line drawn in the zone's
// chart colour (with --distinct and in a watch).
enum class HistoryLook { ramp, line };

// What the zone graph, the zone list and the footer label show. The list gets
// zone_list_columns_for its width, its selection and first row reset to 0.
struct ReportContent : ChartContent {
  std::vector<std::vector<std::string>> rows;  // name, cur, min, max, ramp history
  std::vector<SensorLevel> row_levels;         // row r's at r: how its CUR cell is drawn
  TemperatureUnit unit = TemperatureUnit::celsius;  // of every number shown
  // With HistoryLook::line, row r's history readings, drawn in series_colour(r) in the
  // HISTORY column instead of its ramp; empty otherwise.
  std::vector<std::vector<double>> history_lines;
  std::string footer;
};

struct ReportColumn {
  const char* title;
  int width;
};

/* Constant tables */
inline constexpr ReportColumn zone_list_columns[5] = {
    // title     width
    {"ZONE", 240}, {"CUR C", 110}, {"MIN C", 110}, {"MAX C", 110}, {"HISTORY", 350},
};
inline constexpr int history_column = 4;
// The columns of a list `list_width` pixels wide: ZONE, the first, takes the width the
// others leave, never less than its 240 (the five fill the designed 920 exactly).
std::vector<ReportColumn> zone_list_columns_for(int list_width);
// A column's title in the unit shown: "CUR C" becomes "CUR F".
std::string zone_list_title(const ReportColumn& column, TemperatureUnit unit);
inline constexpr char sparkline_blocks[] = "▁▂▃▄▅▆▇█";  // 3 bytes per level
inline constexpr char sparkline_ramp[] = ".-:=+*#@";
Rgb series_colour(int zone_index);
struct Theme;
// How a value at high or crit is drawn: the theme's yellow and red, or without a theme a
// dark yellow and a red that read on white. Nothing for normal and unknown.
std::optional<Rgb> level_colour(SensorLevel level, const Theme* theme);

/* Sparklines */
// 0..7 within [lo, hi]; 4 when the series is flat.
int sparkline_level(double value, double lo, double hi);
// A reading without a value is a space, an implausible one a question mark; the levels
// span the ok readings.
std::string block_sparkline(const ZoneView& zone);
std::string ramp_sparkline(const ZoneView& zone);
std::string block_sparkline(std::span<const double> readings);
std::string ramp_sparkline(std::span<const double> readings);

/* Console report */
// Names are padded to this many characters and longer ones push their row to the right,
// unless the caller widens the column. A name's control bytes are shown escaped
// (console_name), and the escapes count as what they print.
inline constexpr int default_name_column = 20;
// The default width, or the longest of the zones' names as shown, when that is longer.
int widest_name_column(std::span<const ZoneView> zones);
struct TableLook {
  int name_width = default_name_column;
  TemperatureUnit unit = TemperatureUnit::celsius;
  // A level mark after each value ("!" high, "!!" crit) and the high and crit columns
  // after max, blank where a sensor has none.
  bool limits = false;
};
// The table of zones that all hold the same number of readings, at least one.
std::string zone_table_text(std::span<const ZoneView> zones, bool selftest, const TableLook& look);
inline std::string zone_table_text(std::span<const ZoneView> zones, bool selftest,
                                   int name_width = default_name_column) {
  return zone_table_text(zones, selftest, TableLook{name_width});
}
std::string selftest_ok_line(int n, int m);
// Writes zone_table_text to out and flushes it; nothing when out is null.
void print_zone_table(FILE* out, std::span<const ZoneView> zones, bool selftest, const TableLook& look = {});

/* Summary and report widgets */
// How many readings a zone has taken: its readings, or in a watch all of them.
int readings_taken(const ZoneView& zone);
// "N zone(s) sampled M time(s)", the summary of a finished run or watch, or of example data.
std::string sampled_summary(std::span<const ZoneView> zones);
// A run's chart: the zones' readings against their numbers.
ChartContent run_chart(std::span<const ZoneView> zones);
// The y range of the series' readings, with some room above and below.
void fit_y_range(ChartContent& chart);
// The summary empty is "(no report yet)" in the footer. Without a chart, the run's chart
// of the zones. Every number, the chart's too, in `unit`.
ReportContent build_report_content(std::span<const ZoneView> zones, const std::string& summary,
                                   HistoryLook history = HistoryLook::ramp,
                                   TemperatureUnit unit = TemperatureUnit::celsius);
ReportContent build_report_content(std::span<const ZoneView> zones, ChartContent chart, const std::string& summary,
                                   HistoryLook history = HistoryLook::ramp,
                                   TemperatureUnit unit = TemperatureUnit::celsius);
