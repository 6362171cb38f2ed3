#include "app/monitor/zone_report.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <limits>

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

// How a value is written: in the unit shown, followed by its letter in the console.
struct ValueLook {
  TemperatureUnit unit = TemperatureUnit::celsius;
  bool letter = false;
};

// "%.1f" and a mark, or a word.
std::string value_text(double celsius, bool marked, ValueLook look) {
  std::string text = printf_text("%.1f", in_unit(celsius, look.unit));
  if (look.letter) text += unit_letter(look.unit);
  if (marked) text += '?';
  return text;
}

std::string newest_text(const ZoneView& zone, ValueLook look) {
  const size_t newest = zone.readings.size() - 1;
  const double v = zone.readings[newest];
  if (std::isnan(v)) return no_value_word(zone.states[newest]);
  return value_text(v, !ok_at(zone, newest), look);
}

std::string extreme_text(const Extent& e, double value, ValueLook look) {
  return e.any ? value_text(value, e.marked, look) : "n/a";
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

// Eight characters: seven for the text, as table_value's, then its mark or a space, so that
// a marked value keeps the columns of the others: "  55.0C ", "-104.0C?", " asleep ".
std::string table_cell(std::string text) {
  const char mark = text.ends_with('?') ? '?' : ' ';
  if (mark == '?') text.pop_back();
  return printf_text("%7s%c", text.c_str(), mark);
}

// A title over a cell of the rows: at the right of the value's seven characters.
std::string title_cell(const char* title, int cell_width) { return printf_text("%7s%*s", title, cell_width - 7, ""); }

bool any_states(std::span<const ZoneView> zones) {
  return std::ranges::any_of(zones, [](const ZoneView& zone) { return !zone.states.empty(); });
}

std::string table_header(std::span<const ZoneView> zones, const TableLook& look) {
  const int width = any_states(zones) ? 8 : 7;
  std::string header = printf_text("%-*s ", look.name_width, "zone") + title_cell("cur", width);
  if (look.limits) header += "  ";
  header += " " + title_cell("min", width) + " " + title_cell("max", width);
  if (look.limits) header += printf_text(" %7s %7s", "high", "crit");
  return header + "  history\n";
}

std::string zone_row_text(const ZoneView& zone, const TableLook& look) {
  const Extent e = extent_of(zone);
  std::string cur, lo, hi;
  if (zone.states.empty()) {
    cur = table_value(zone.readings.back(), look.unit);
    lo = table_value(e.lo, look.unit);
    hi = table_value(e.hi, look.unit);
  } else {
    const ValueLook value{look.unit, true};
    cur = table_cell(newest_text(zone, value));
    lo = table_cell(extreme_text(e, e.lo, value));
    hi = table_cell(extreme_text(e, e.hi, value));
  }
  std::string row = padded_name(zone.name, look.name_width) + " " + cur;
  if (look.limits) row += level_mark(zone.level);
  row += " " + lo + " " + hi;
  if (look.limits) row += " " + table_limit(zone.high, look.unit) + " " + table_limit(zone.crit, look.unit);
  return row + "  " + block_sparkline(zone) + "\n";
}

std::vector<std::string> zone_list_row(const ZoneView& zone, TemperatureUnit unit) {
  const std::string name(zone.name);
  if (zone.readings.empty()) return {name, "", "", "", ""};
  const Extent e = extent_of(zone);
  const ValueLook value{unit, false};
  return {name, current_text(zone, unit), extreme_text(e, e.lo, value), extreme_text(e, e.hi, value),
          ramp_sparkline(zone)};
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

std::string current_text(const ZoneView& zone, TemperatureUnit unit) {
  if (zone.states.empty()) return printf_text("%.1f", in_unit(zone.readings.back(), unit));
  return newest_text(zone, {unit, false});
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
  std::string text = table_header(zones, look);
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
    if (history == HistoryLook::line) content.history_lines.push_back(charted_readings(zone));
  }
  content.footer = summary.empty() ? "(no report yet)" : summary;
  return content;
}
