#include "app/monitor/zone_report.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "app/monitor/printf_text.h"
#include "app/sensors/name_text.h"
#include "toolkit/render/theme.h"

namespace {

constexpr Rgb series_palette[8] = {
    {200, 60, 60}, {60, 60, 200}, {40, 160, 40}, {200, 140, 20},
    {160, 60, 180}, {20, 160, 180}, {120, 90, 40}, {90, 90, 90},
};

struct Extent {
  double lo;
  double hi;
};

Extent extent_of(std::span<const double> readings) {
  Extent e{readings.empty() ? 0 : readings[0], readings.empty() ? 0 : readings[0]};
  for (double v : readings) {
    e.lo = std::min(e.lo, v);
    e.hi = std::max(e.hi, v);
  }
  return e;
}

// A watch's lowest and highest reading are those of all it took, not of its history.
Extent extent_of(const ZoneView& zone) {
  if (zone.whole) return {zone.whole->lo, zone.whole->hi};
  return extent_of(zone.readings);
}

template <typename Glyph>
std::string sparkline(std::span<const double> readings, Glyph glyph) {
  const Extent e = extent_of(readings);
  std::string line;
  for (double v : readings) line += glyph(sparkline_level(v, e.lo, e.hi));
  return line;
}

int readings_per_zone(std::span<const ZoneView> zones) { return zones.empty() ? 0 : readings_taken(zones.front()); }

// Padded by characters, as the terminal shows them, so that names beyond ASCII line up.
std::string padded_name(std::string_view name, int width) {
  std::string shown = console_name(name);
  const size_t characters = character_count(shown);
  if (characters < size_t(width)) shown.append(size_t(width) - characters, ' ');
  return shown;
}

// A value of the table's: seven characters, "  45.0C", " 185.0F".
std::string table_value(double celsius, TemperatureUnit unit) {
  return printf_text("%6.1f%c", in_unit(celsius, unit), unit_letter(unit));
}

std::string table_limit(const std::optional<double>& celsius, TemperatureUnit unit) {
  return celsius ? table_value(*celsius, unit) : std::string(7, ' ');
}

const char* level_mark(SensorLevel level) {
  return level == SensorLevel::crit ? "!!" : level == SensorLevel::high ? "! " : "  ";
}

std::string zone_row_text(const ZoneView& zone, const TableLook& look) {
  const Extent e = extent_of(zone);
  std::string row = padded_name(zone.name, look.name_width) + " " + table_value(zone.readings.back(), look.unit);
  if (look.limits) row += level_mark(zone.level);
  row += " " + table_value(e.lo, look.unit) + " " + table_value(e.hi, look.unit);
  if (look.limits) row += " " + table_limit(zone.high, look.unit) + " " + table_limit(zone.crit, look.unit);
  return row + "  " + block_sparkline(zone.readings) + "\n";
}

std::string list_value(double celsius, TemperatureUnit unit) { return printf_text("%.1f", in_unit(celsius, unit)); }

std::vector<std::string> zone_list_row(const ZoneView& zone, TemperatureUnit unit) {
  const std::string name(zone.name);
  if (zone.readings.empty()) return {name, "", "", "", ""};
  const Extent e = extent_of(zone);
  return {name, list_value(zone.readings.back(), unit), list_value(e.lo, unit), list_value(e.hi, unit),
          ramp_sparkline(zone.readings)};
}

// A watch's lines hold the unit shown already (watch_chart); a run's readings and every
// limit are in C until here. The range is fitted again to what is shown.
void convert_chart(ChartContent& chart, TemperatureUnit unit) {
  if (unit == TemperatureUnit::celsius) return;
  for (ChartSeries& series : chart.series) {
    // A gap (NaN) stays one.
    for (double& value : series.readings) value = in_unit(value, unit);
    if (series.high) series.high = in_unit(*series.high, unit);
    if (series.crit) series.crit = in_unit(*series.crit, unit);
  }
  fit_y_range(chart);
}

}  // namespace

std::vector<ReportColumn> zone_list_columns_for(int list_width) {
  std::vector<ReportColumn> columns(std::begin(zone_list_columns), std::end(zone_list_columns));
  int others = 0;
  for (size_t i = 1; i < columns.size(); ++i) others += columns[i].width;
  columns[0].width = std::max(columns[0].width, list_width - others);
  return columns;
}

std::string zone_list_title(const ReportColumn& column, TemperatureUnit unit) {
  std::string title = column.title;
  if (title.ends_with(" C")) title.back() = unit_letter(unit);
  return title;
}

Rgb series_colour(int zone_index) { return series_palette[zone_index % 8]; }

std::optional<Rgb> level_colour(SensorLevel level, const Theme* theme) {
  // Plain yellow vanishes on white; this one keeps a contrast of about 4:1.
  constexpr Rgb plain_warning{160, 110, 0}, plain_critical{200, 0, 0};
  if (level == SensorLevel::high) return theme ? theme->palette[role::yellow] : plain_warning;
  if (level == SensorLevel::crit) return theme ? theme->palette[role::red] : plain_critical;
  return std::nullopt;
}

int sparkline_level(double value, double lo, double hi) {
  if (!(hi > lo)) return 4;
  const double scaled = std::clamp((value - lo) / (hi - lo) * 7 + 0.5, 0.0, 7.0);
  return int(std::trunc(scaled));
}

std::string block_sparkline(std::span<const double> readings) {
  return sparkline(readings, [](int level) { return std::string(sparkline_blocks + 3 * level, 3); });
}

std::string ramp_sparkline(std::span<const double> readings) {
  return sparkline(readings, [](int level) { return std::string(1, sparkline_ramp[level]); });
}

std::string selftest_ok_line(int n, int m) {
  return printf_text("selftest: ok (%d mock zones x %d samples)\n", n, m);
}

int widest_name_column(std::span<const ZoneView> zones) {
  size_t widest = default_name_column;
  for (const ZoneView& zone : zones) widest = std::max(widest, character_count(console_name(zone.name)));
  return int(widest);
}

std::string zone_table_text(std::span<const ZoneView> zones, bool selftest, const TableLook& look) {
  const int n = int(zones.size()), m = readings_per_zone(zones);
  assert((n == 0 || m >= 1) && "a zone table needs at least one reading per zone");
  std::string text =
      look.limits
          ? printf_text("%-*s %7s   %7s %7s %7s %7s  %s\n", look.name_width, "zone", "cur", "min", "max", "high", "crit",
                        "history")
          : printf_text("%-*s %7s %7s %7s  %s\n", look.name_width, "zone", "cur", "min", "max", "history");
  for (const ZoneView& zone : zones) text += zone_row_text(zone, look);
  text += sampled_summary(zones) + "\n";
  if (selftest) text += selftest_ok_line(n, m);
  return text;
}

void print_zone_table(FILE* out, std::span<const ZoneView> zones, bool selftest, const TableLook& look) {
  if (!out) return;
  std::fputs(zone_table_text(zones, selftest, look).c_str(), out);
  std::fflush(out);
}

int readings_taken(const ZoneView& zone) { return zone.whole ? zone.whole->taken : int(zone.readings.size()); }

std::string sampled_summary(std::span<const ZoneView> zones) {
  return printf_text("%d zone(s) sampled %d time(s)", int(zones.size()), readings_per_zone(zones));
}

ChartContent run_chart(std::span<const ZoneView> zones) {
  ChartContent chart;
  size_t longest = 0;
  for (const ZoneView& zone : zones) {
    chart.series.push_back({std::string(zone.name), std::vector<double>(zone.readings.begin(), zone.readings.end())});
    longest = std::max(longest, zone.readings.size());
  }
  for (size_t k = 1; k <= longest; ++k) chart.x_labels.push_back(std::to_string(k));
  fit_y_range(chart);
  return chart;
}

int point_count(const ChartSeries& series) {
  return series.rolling ? series.rolling->size() : int(series.readings.size());
}

double point_at(const ChartSeries& series, int i) {
  return series.rolling ? series.rolling->at(i) : series.readings[size_t(i)];
}

int chart_points(const ChartContent& chart) { return chart.series.empty() ? 0 : point_count(chart.series.front()); }

void fit_y_range(ChartContent& chart) {
  if (chart.series.empty()) {
    chart.y_min = 0;
    chart.y_max = 1;
    return;
  }
  double lo = 1e9, hi = -1e9;
  for (const ChartSeries& series : chart.series) {
    // A watch's span may hold a day of readings: its lines know their range.
    MinMax range;
    if (series.rolling) {
      range = series.rolling->min_max(0, series.rolling->size());
    } else {
      for (double v : series.readings) range.add(v);
    }
    lo = std::min(lo, range.min);
    hi = std::max(hi, range.max);
  }
  if (hi - lo > 0) {
    const double pad = (hi - lo) * 0.2 + 0.5;
    chart.y_min = lo - pad;
    chart.y_max = hi + pad;
  } else {
    chart.y_min = lo - 1;
    chart.y_max = hi + 1;
  }
}

ReportContent build_report_content(std::span<const ZoneView> zones, const std::string& summary,
                                   HistoryLook history, TemperatureUnit unit) {
  return build_report_content(zones, run_chart(zones), summary, history, unit);
}

ReportContent build_report_content(std::span<const ZoneView> zones, ChartContent chart, const std::string& summary,
                                   HistoryLook history, TemperatureUnit unit) {
  ReportContent content;
  // The chart holds a series per zone, in the zones' order.
  for (size_t i = 0; i < chart.series.size() && i < zones.size(); ++i) {
    chart.series[i].high = zones[i].high;
    chart.series[i].crit = zones[i].crit;
  }
  convert_chart(chart, unit);
  static_cast<ChartContent&>(content) = std::move(chart);
  content.unit = unit;
  for (const ZoneView& zone : zones) {
    content.rows.push_back(zone_list_row(zone, unit));
    content.row_levels.push_back(zone.level);
    if (history == HistoryLook::line) content.history_lines.emplace_back(zone.readings.begin(), zone.readings.end());
  }
  content.footer = summary.empty() ? "(no report yet)" : summary;
  return content;
}
