#pragma once
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/monitor/monitor_state.h"
#include "toolkit/render/rgb.h"

struct ReportSeries {
  std::string name;
  Rgb colour;
  std::vector<double> values;
};

// What the zone graph, the zone list and the footer label show. The graph also gets
// view_start 0, view_count 0 (every point) and a fixed y range; the list gets
// zone_list_columns_for its width, its selection and first row reset to 0.
struct ReportContent {
  double y_min = 0;
  double y_max = 1;
  std::vector<std::string> x_labels;  // "1" .. "N"
  std::vector<ReportSeries> series;
  std::vector<std::vector<std::string>> rows;  // name, cur, min, max, ramp history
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
// The columns of a list `list_width` pixels wide: ZONE, the first, takes the width the
// others leave, never less than its 240 (the five fill the designed 920 exactly).
std::vector<ReportColumn> zone_list_columns_for(int list_width);
inline constexpr char sparkline_blocks[] = "▁▂▃▄▅▆▇█";  // 3 bytes per level
inline constexpr char sparkline_ramp[] = ".-:=+*#@";
Rgb series_colour(int zone_index);

/* Sparklines */
// 0..7 within [lo, hi]; 4 when the series is flat.
int sparkline_level(double value, double lo, double hi);
std::string block_sparkline(std::span<const double> readings);
std::string ramp_sparkline(std::span<const double> readings);

/* Console report */
// Names are padded to this many characters and longer ones push their row to the right,
// unless the caller widens the column.
inline constexpr int default_name_column = 20;
// The default width, or the longest of the n names when that is longer.
int widest_name_column(const ZoneName* names, int n);
std::string zone_table_text(const ZoneName* names, const SampleRow* samples, int n, int m, bool selftest,
                            int name_width = default_name_column);
std::string selftest_ok_line(int n, int m);
// Writes zone_table_text to out and flushes it.
void print_zone_table(FILE* out, const ZoneName* names, const SampleRow* samples, int n, int m, bool selftest,
                      int name_width = default_name_column);

/* Zones and report widgets */
// Replaces state.zones with the n zones of m readings each and sets state.summary.
void build_zones(MonitorState& state, const ZoneName* names, const SampleRow* samples, int n, int m);
ReportContent build_report_content(const MonitorState& state);
