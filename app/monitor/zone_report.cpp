#include "app/monitor/zone_report.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

#include "app/monitor/printf_text.h"
#include "app/sensors/name_text.h"

namespace {

constexpr Rgb series_palette[8] = {
    {200, 60, 60}, {60, 60, 200}, {40, 160, 40}, {200, 140, 20},
    {160, 60, 180}, {20, 160, 180}, {120, 90, 40}, {90, 90, 90},
};

struct Extent {
  double lo;
  double hi;
  bool marked = false;  // no ok reading: of the implausible ones
  bool any = true;      // false: no reading with a value
};

// Of the ok readings; with none, of those with a value, marked; with none either, none.
Extent extent_of(const ZoneView& zone, std::span<const double> readings) {
  for (const bool ok_only : {true, false}) {
    Extent e{0, 0, !ok_only, false};
    for (size_t k = 0; k < readings.size(); ++k) {
      const double v = readings[k];
      if (std::isnan(v) || (ok_only && !ok_at(zone, k))) continue;
      if (!e.any) e.lo = e.hi = v;
      e.any = true;
      e.lo = std::min(e.lo, v);
      e.hi = std::max(e.hi, v);
    }
    if (e.any) return e;
  }
  return {0, 0, false, false};
}

// A watch's lowest and highest reading are those of all it took, not of its history.
Extent extent_of(const ZoneView& zone) {
  if (zone.whole) return {zone.whole->lo, zone.whole->hi, false, !std::isnan(zone.whole->lo)};
  return extent_of(zone, zone.readings);
}

// A reading without a value leaves a space; an implausible one is a question mark.
template <typename Glyph>
std::string sparkline(const ZoneView& zone, Glyph glyph) {
  const Extent e = extent_of(zone, zone.readings);
  std::string line;
  for (size_t k = 0; k < zone.readings.size(); ++k) {
    const double v = zone.readings[k];
    if (std::isnan(v)) {
      line += ' ';
    } else if (!ok_at(zone, k)) {
      line += '?';
    } else {
      line += glyph(sparkline_level(v, e.lo, e.hi));
    }
  }
  return line;
}

// A reading that failed, or any other without a value, is "n/a".
const char* no_value_word(ReadingState state) {
  return state == ReadingState::asleep || state == ReadingState::stalled ? state_name(state) : "n/a";
}

// "%.1f" and a mark, or a word; `unit` follows a value ("C" in the console).
std::string value_text(double value, bool marked, const char* unit) {
  return printf_text("%.1f%s%s", value, unit, marked ? "?" : "");
}

std::string newest_text(const ZoneView& zone, const char* unit) {
  const size_t newest = zone.readings.size() - 1;
  const double v = zone.readings[newest];
  if (std::isnan(v)) return no_value_word(zone.states[newest]);
  return value_text(v, !ok_at(zone, newest), unit);
}

std::string extreme_text(const Extent& e, double value, const char* unit) {
  return e.any ? value_text(value, e.marked, unit) : "n/a";
}

int readings_per_zone(std::span<const ZoneView> zones) { return zones.empty() ? 0 : readings_taken(zones.front()); }

// Padded by characters, as the terminal shows them, so that names beyond ASCII line up.
std::string padded_name(std::string_view name, int width) {
  std::string shown = console_name(name);
  const size_t characters = character_count(shown);
  if (characters < size_t(width)) shown.append(size_t(width) - characters, ' ');
  return shown;
}

std::string zone_row_text(const ZoneView& zone, int name_width) {
  const Extent e = extent_of(zone);
  if (zone.states.empty()) {
    return padded_name(zone.name, name_width) +
           printf_text(" %6.1fC %6.1fC %6.1fC  ", zone.readings.back(), e.lo, e.hi) + block_sparkline(zone) + "\n";
  }
  return padded_name(zone.name, name_width) +
         printf_text(" %7s %7s %7s  ", newest_text(zone, "C").c_str(), extreme_text(e, e.lo, "C").c_str(),
                     extreme_text(e, e.hi, "C").c_str()) +
         block_sparkline(zone) + "\n";
}

std::vector<std::string> zone_list_row(const ZoneView& zone) {
  const std::string name(zone.name);
  if (zone.readings.empty()) return {name, "", "", "", ""};
  const Extent e = extent_of(zone);
  return {name, current_text(zone), extreme_text(e, e.lo, ""), extreme_text(e, e.hi, ""), ramp_sparkline(zone)};
}

}  // namespace

std::vector<ReportColumn> zone_list_columns_for(int list_width) {
  std::vector<ReportColumn> columns(std::begin(zone_list_columns), std::end(zone_list_columns));
  int others = 0;
  for (size_t i = 1; i < columns.size(); ++i) others += columns[i].width;
  columns[0].width = std::max(columns[0].width, list_width - others);
  return columns;
}

Rgb series_colour(int zone_index) { return series_palette[zone_index % 8]; }

int sparkline_level(double value, double lo, double hi) {
  if (!(hi > lo)) return 4;
  const double scaled = std::clamp((value - lo) / (hi - lo) * 7 + 0.5, 0.0, 7.0);
  return int(std::trunc(scaled));
}

std::string block_sparkline(const ZoneView& zone) {
  return sparkline(zone, [](int level) { return std::string(sparkline_blocks + 3 * level, 3); });
}

std::string ramp_sparkline(const ZoneView& zone) {
  return sparkline(zone, [](int level) { return std::string(1, sparkline_ramp[level]); });
}

std::string block_sparkline(std::span<const double> readings) { return block_sparkline(ZoneView{"", readings}); }

std::string ramp_sparkline(std::span<const double> readings) { return ramp_sparkline(ZoneView{"", readings}); }

bool ok_at(const ZoneView& zone, size_t k) { return zone.states.empty() || zone.states[k] == ReadingState::ok; }

std::vector<double> charted_readings(const ZoneView& zone) {
  std::vector<double> charted(zone.readings.begin(), zone.readings.end());
  for (size_t k = 0; k < charted.size(); ++k) {
    if (!ok_at(zone, k)) charted[k] = std::numeric_limits<double>::quiet_NaN();
  }
  return charted;
}

std::string current_text(const ZoneView& zone) {
  if (zone.states.empty()) return printf_text("%.1f", zone.readings.back());
  return newest_text(zone, "");
}

std::string selftest_ok_line(int n, int m) {
  return printf_text("selftest: ok (%d mock zones x %d samples)\n", n, m);
}

int widest_name_column(std::span<const ZoneView> zones) {
  size_t widest = default_name_column;
  for (const ZoneView& zone : zones) widest = std::max(widest, character_count(console_name(zone.name)));
  return int(widest);
}

std::string zone_table_text(std::span<const ZoneView> zones, bool selftest, int name_width) {
  const int n = int(zones.size()), m = readings_per_zone(zones);
  assert((n == 0 || m >= 1) && "a zone table needs at least one reading per zone");
  std::string text = printf_text("%-*s %7s %7s %7s  %s\n", name_width, "zone", "cur", "min", "max", "history");
  for (const ZoneView& zone : zones) text += zone_row_text(zone, name_width);
  text += sampled_summary(zones) + "\n";
  if (selftest) text += selftest_ok_line(n, m);
  return text;
}

void print_zone_table(FILE* out, std::span<const ZoneView> zones, bool selftest, int name_width) {
  if (!out) return;
  std::fputs(zone_table_text(zones, selftest, name_width).c_str(), out);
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
    chart.series.push_back({std::string(zone.name), charted_readings(zone)});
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
  // A gap (NaN) has no place on the axis.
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
  if (lo > hi) {
    chart.y_min = 0;
    chart.y_max = 1;
  } else if (hi - lo > 0) {
    const double pad = (hi - lo) * 0.2 + 0.5;
    chart.y_min = lo - pad;
    chart.y_max = hi + pad;
  } else {
    chart.y_min = lo - 1;
    chart.y_max = hi + 1;
  }
}

ReportContent build_report_content(std::span<const ZoneView> zones, const std::string& summary,
                                   HistoryLook history) {
  return build_report_content(zones, run_chart(zones), summary, history);
}

ReportContent build_report_content(std::span<const ZoneView> zones, ChartContent chart, const std::string& summary,
                                   HistoryLook history) {
  ReportContent content;
  static_cast<ChartContent&>(content) = std::move(chart);
  for (const ZoneView& zone : zones) {
    content.rows.push_back(zone_list_row(zone));
    if (history == HistoryLook::line) content.history_lines.push_back(charted_readings(zone));
  }
  content.footer = summary.empty() ? "(no report yet)" : summary;
  return content;
}
