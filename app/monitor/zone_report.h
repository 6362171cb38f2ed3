#pragma once
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/render/rgb.h"

// One zone as the reports show it: its name and its readings, degrees C oldest first. A
// view into tables kept elsewhere (the run's, or the synthetic zones').
struct ZoneView {
  std::string_view name;
  std::span<const double> readings;
};

// What the zone graph, the zone list and the footer label show. The graph also gets
// view_start 0, view_count 0 (every point) and a fixed y range; the list gets
// zone_list_columns_for its width, its selection and first row reset to 0.
struct ReportContent {
  double y_min = 0;
  double y_max = 1;
  std::vector<std::string> x_labels;  // "1" .. "N"
  std::vector<ZoneView> series;       // a line each, coloured by series_colour of its index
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
// unless the caller widens the column. A name's control bytes are shown escaped
// (console_name), and the escapes count as what they print.
inline constexpr int default_name_column = 20;
// The default width, or the longest of the zones' names as shown, when that is longer.
int widest_name_column(std::span<const ZoneView> zones);
// The table of zones that all hold the same number of readings, at least one.
std::string zone_table_text(std::span<const ZoneView> zones, bool selftest, int name_width = default_name_column);
std::string selftest_ok_line(int n, int m);
// Writes zone_table_text to out and flushes it; nothing when out is null.
void print_zone_table(FILE* out, std::span<const ZoneView> zones, bool selftest,
                      int name_width = default_name_column);

/* Summary and report widgets */
// "N zone(s) sampled M time(s)", the summary of a finished run or of example data.
std::string sampled_summary(std::span<const ZoneView> zones);
// The summary empty is "(no report yet)" in the footer.
ReportContent build_report_content(std::span<const ZoneView> zones, const std::string& summary);
