#include "app/monitor/zone_report.h"

#include <algorithm>
#include <cassert>
#include <cmath>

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

std::string zone_row_text(const ZoneView& zone, int name_width) {
  const Extent e = extent_of(zone);
  return padded_name(zone.name, name_width) +
         printf_text(" %6.1fC %6.1fC %6.1fC  ", zone.readings.back(), e.lo, e.hi) +
         block_sparkline(zone.readings) + "\n";
}

std::vector<std::string> zone_list_row(const ZoneView& zone) {
  const std::string name(zone.name);
  if (zone.readings.empty()) return {name, "", "", "", ""};
  const Extent e = extent_of(zone);
  return {name, printf_text("%.1f", zone.readings.back()), printf_text("%.1f", e.lo), printf_text("%.1f", e.hi),
          ramp_sparkline(zone.readings)};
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
    chart.series.push_back({std::string(zone.name), std::vector<double>(zone.readings.begin(), zone.readings.end())});
    longest = std::max(longest, zone.readings.size());
  }
  for (size_t k = 1; k <= longest; ++k) chart.x_labels.push_back(std::to_string(k));
  fit_y_range(chart);
  return chart;
}

void fit_y_range(ChartContent& chart) {
  if (chart.series.empty()) {
    chart.y_min = 0;
    chart.y_max = 1;
    return;
  }
  double lo = 1e9, hi = -1e9;
  for (const ChartSeries& series : chart.series) {
    for (double v : series.readings) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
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

ReportContent build_report_content(std::span<const ZoneView> zones, const std::string& summary) {
  return build_report_content(zones, run_chart(zones), summary);
}

ReportContent build_report_content(std::span<const ZoneView> zones, ChartContent chart, const std::string& summary) {
  ReportContent content;
  static_cast<ChartContent&>(content) = std::move(chart);
  for (const ZoneView& zone : zones) content.rows.push_back(zone_list_row(zone));
  content.footer = summary.empty() ? "(no report yet)" : summary;
  return content;
}
