#include "app/monitor/zone_report.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>

#include "app/monitor/printf_text.h"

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

template <typename Glyph>
std::string sparkline(std::span<const double> readings, Glyph glyph) {
  const Extent e = extent_of(readings);
  std::string line;
  for (double v : readings) line += glyph(sparkline_level(v, e.lo, e.hi));
  return line;
}

std::string zone_row_text(const char* name, std::span<const double> readings, int name_width) {
  const Extent e = extent_of(readings);
  return printf_text("%-*s %6.1fC %6.1fC %6.1fC  ", name_width, name, readings.back(), e.lo, e.hi) +
         block_sparkline(readings) + "\n";
}

void fill_graph(ReportContent& content, const std::vector<Zone>& zones) {
  if (zones.empty()) return;
  double lo = 1e9, hi = -1e9;
  size_t longest = 0;
  for (const Zone& zone : zones) {
    for (double v : zone.history) {
      lo = std::min(lo, v);
      hi = std::max(hi, v);
    }
    longest = std::max(longest, zone.history.size());
  }
  if (hi - lo > 0) {
    const double pad = (hi - lo) * 0.2 + 0.5;
    content.y_min = lo - pad;
    content.y_max = hi + pad;
  } else {
    content.y_min = lo - 1;
    content.y_max = hi + 1;
  }
  for (size_t k = 1; k <= longest; ++k) content.x_labels.push_back(std::to_string(k));
  for (size_t i = 0; i < zones.size(); ++i) {
    content.series.push_back({zones[i].name, series_colour(int(i)), zones[i].history});
  }
}

std::vector<std::string> zone_list_row(const Zone& zone) {
  if (zone.history.empty()) return {zone.name, "", "", "", ""};
  const Extent e = extent_of(zone.history);
  return {zone.name, printf_text("%.1f", zone.history.back()), printf_text("%.1f", e.lo),
          printf_text("%.1f", e.hi), ramp_sparkline(zone.history)};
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

int widest_name_column(const ZoneName* names, int n) {
  size_t widest = default_name_column;
  for (int i = 0; i < n; ++i) widest = std::max(widest, std::strlen(names[i]));
  return int(widest);
}

std::string zone_table_text(const ZoneName* names, const SampleRow* samples, int n, int m, bool selftest,
                            int name_width) {
  assert((n == 0 || m >= 1) && "a zone table needs at least one reading per zone");
  std::string text = printf_text("%-*s %7s %7s %7s  %s\n", name_width, "zone", "cur", "min", "max", "history");
  for (int i = 0; i < n; ++i) {
    text += zone_row_text(names[i], std::span<const double>(samples[i], size_t(m)), name_width);
  }
  text += printf_text("%d zone(s) sampled %d time(s)\n", n, m);
  if (selftest) text += selftest_ok_line(n, m);
  return text;
}

void print_zone_table(FILE* out, const ZoneName* names, const SampleRow* samples, int n, int m, bool selftest,
                      int name_width) {
  if (!out) return;
  std::fputs(zone_table_text(names, samples, n, m, selftest, name_width).c_str(), out);
  std::fflush(out);
}

void build_zones(MonitorState& state, const ZoneName* names, const SampleRow* samples, int n, int m) {
  state.zones.clear();
  for (int i = 0; i < n; ++i) state.zones.push_back({names[i], std::vector<double>(samples[i], samples[i] + m)});
  state.summary = printf_text("%d zone(s) sampled %d time(s)", n, m);
}

ReportContent build_report_content(const MonitorState& state) {
  ReportContent content;
  fill_graph(content, state.zones);
  for (const Zone& zone : state.zones) content.rows.push_back(zone_list_row(zone));
  content.footer = state.summary.empty() ? "(no report yet)" : state.summary;
  return content;
}
