/*
 * Checks how zone readings become sparklines, the console table, the summary line, and the
 * window's rows, series and axis range. Zones holds readings and the views onto them; a test sets
 * levels, limits or states on those views and passes them to zone_table_text, build_report_content
 * or run_chart. The console and the list draw on the same views but differ in history glyphs and
 * in where the unit stands. The DistinctStates tests give each reading a state, which decides
 * whether it is shown as a number, a word or a gap, and whether it counts towards the extremes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "app/monitor/monitor_state.h"
#include "app/monitor/selftest.h"
#include "app/monitor/zone_report.h"
#include "toolkit/render/theme.h"
#include "tests/support/memory_file.h"
#include "tests/unit/app/filled_samples.h"

namespace {

// Zones over readings of their own; `first(m)` shows each zone's first m readings.
struct Zones {
  std::deque<std::vector<double>> readings;  // a deque keeps the views valid as it grows
  std::vector<ZoneView> views;

  // The view is made from the stored vector, not from the parameter, which is gone when add
  // returns. Returning *this allows chained calls. A copied Zones would have views that still
  // point into the original's readings.
  Zones& add(const char* name, std::vector<double> values) {
    readings.push_back(std::move(values));
    views.push_back({name, readings.back()});
    return *this;
  }
  // Narrows copies of the views and leaves the stored ones whole. There must be at least `zones`
  // views, each with at least m readings, since span::first may not go past the end.
  std::vector<ZoneView> first(size_t zones, size_t m) const {
    std::vector<ZoneView> cut(views.begin(), views.begin() + long(zones));
    for (ZoneView& zone : cut) zone.readings = zone.readings.first(m);
    return cut;
  }
};

// std::span has no ==, so the readings are copied into a vector for EXPECT_EQ.
std::vector<double> values_of(std::span<const double> readings) { return {readings.begin(), readings.end()}; }

TEST(Sparkline, LevelsAndGlyphs) {
  struct Case {
    std::vector<double> readings;
    std::vector<int> levels;
    const char* blocks;
    const char* ramp;
  };
  // The expected level is (v - lo) / (hi - lo) * 7, rounded. Between 35 and 41, 38 gives 3.5 and
  // so 4, and 36 gives 1.17 and so 1. Equal readings leave no span to divide by and take level 4.
  // In the last row one huge reading flattens 40 to level 0.
  const Case cases[] = {
      {{35, 40, 38, 36, 41}, {0, 6, 4, 1, 7}, "▁▇▅▂█", ".#+-@"},
      {{47, 47, 47}, {4, 4, 4}, "▅▅▅", "+++"},
      {{47}, {4}, "▅", "+"},
      {{0, 5, 14}, {0, 3, 7}, "▁▄█", ".=@"},  // 2.5 rounds up
      {{-273.15, 65261.85, 40}, {0, 7, 0}, "▁█▁", ".@."},
  };
  for (const Case& c : cases) {
    // sparkline_level is told the range by its caller, while the two sparkline functions get the
    // readings alone and must arrive at the same one.
    double lo = c.readings[0], hi = c.readings[0];
    for (double v : c.readings) lo = std::min(lo, v), hi = std::max(hi, v);
    std::vector<int> levels;
    for (double v : c.readings) levels.push_back(sparkline_level(v, lo, hi));
    EXPECT_EQ(levels, c.levels);
    EXPECT_EQ(block_sparkline(c.readings), c.blocks);
    EXPECT_EQ(ramp_sparkline(c.readings), c.ramp);
  }
}

TEST(ZoneTable, ConsoleTextByteForByte) {
  Zones t;
  t.add("x86_pkg_temp", {35, 40, 38, 36, 41});
  t.add("flat", {47, 47, 47, 47, 47});
  t.add("a_thirty_character_zone_name_x", {41, 41, 41, 41, 35});
  t.add("sentinels", {-273.15, 65261.85, 40, 40, 40});
  // The name column is 20 wide. The 30-character name is not cut but pushes its row 10 to the
  // right, and 65261.8C, one character too wide for its cell, moves its history by one. The
  // doubles nearest to -273.15 and 65261.85 lie just nearer zero than the half, hence -273.1 and
  // 65261.8.
  EXPECT_EQ(zone_table_text(t.views, false),
            "zone                     cur     min     max  history\n"
            "x86_pkg_temp           41.0C   35.0C   41.0C  ▁▇▅▂█\n"
            "flat                   47.0C   47.0C   47.0C  ▅▅▅▅▅\n"
            "a_thirty_character_zone_name_x   35.0C   35.0C   41.0C  ████▁\n"
            "sentinels              40.0C -273.1C 65261.8C  ▁█▁▁▁\n"
            "4 zone(s) sampled 5 time(s)\n");
  // Cut to two readings, the row is worked out afresh: cur is 40.0, the last one shown, and the
  // history spans 35 to 40. The flag adds the selftest line with the counts of the cut views.
  EXPECT_EQ(zone_table_text(t.first(1, 2), true),
            "zone                     cur     min     max  history\n"
            "x86_pkg_temp           40.0C   35.0C   40.0C  ▁█\n"
            "1 zone(s) sampled 2 time(s)\n"
            "selftest: ok (1 mock zones x 2 samples)\n");
}

// Names hold whatever a driver wrote: the table shows control bytes escaped, and pads by
// characters, so the numbers of names beyond ASCII stay in their columns.
TEST(ZoneTable, NamesCannotMoveTheCursorAndLineUp) {
  Zones t;
  t.add("Temp\xc3\xa9rature", {40});
  t.add("\xe2\x82\xac-chip", {41});
  // ESC [2J would clear a terminal and the carriage return would restart the line. Escaped, the
  // name is 3 + 4 + 3 + 2 + 4 + 3 + 4 = 23 characters, so its cells begin 3 later than those of
  // the names that fit in 20.
  t.add("esc\x1b[2Jcr\rtab\t", {42});
  // The byte 0xff never occurs in UTF-8, so it is escaped like a control byte, while the valid
  // sequences above pass through.
  t.add("bad\xff", {43});
  EXPECT_EQ(zone_table_text(t.views, false),
            "zone                     cur     min     max  history\n"
            "Temp\xc3\xa9rature            40.0C   40.0C   40.0C  ▅\n"
            "\xe2\x82\xac-chip" "                 41.0C   41.0C   41.0C  ▅\n"
            "esc\\x1b[2Jcr\\x0dtab\\x09   42.0C   42.0C   42.0C  ▅\n"
            "bad\\xff                43.0C   43.0C   43.0C  ▅\n"
            "4 zone(s) sampled 1 time(s)\n");
  // A column as wide as the widest name as shown: 23 characters.
  EXPECT_EQ(widest_name_column(t.views), 23);
  t.add("Temp\xc3\xa9rature \xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", {44});
  EXPECT_EQ(widest_name_column(t.views), 30) << "30 characters, 49 bytes";
}

TEST(ZoneTable, PrintWritesTheTextToTheStream) {
  Zones t;
  t.add("acpitz", {45});
  MemoryFile out;
  print_zone_table(out.file(), t.views, false);
  // Holding the two equal lets the tests on the string speak for the printed table too.
  EXPECT_EQ(out.text(), zone_table_text(t.views, false));
}

TEST(SampledSummary, CountsTheZonesAndTheirReadings) {
  Zones t;
  t.add("a", {1, 2, 3}).add("b", {4, 5, 6});
  // The count is that of the views passed in: 2 of the 3 readings.
  EXPECT_EQ(sampled_summary(t.first(2, 2)), "2 zone(s) sampled 2 time(s)");
}

// The zones shown are the run's sensors with the readings taken so far, until example
// data stands in for them.
TEST(ShownZones, TheRunsReadingsSoFarOrTheExampleData) {
  MonitorState state;
  state.sensors.resize(2);
  state.sensors[0].name = "a";
  state.sensors[1].name = "b";
  fill_samples(state, {{1, 2}, {4, 5}}, 3);
  ShownZones zones = shown_zones(state);
  ASSERT_EQ(zones.size(), 2u);
  EXPECT_EQ(zones[1].name, "b");
  EXPECT_EQ(values_of(zones[1].readings), (std::vector<double>{4, 5}));

  // The flag alone switches the source; the sensors and their samples stay in the state. The
  // plan's sample count decides how much of the example is shown, here its first 3 readings.
  state.showing_example = true;
  state.plan.samples = 3;
  zones = shown_zones(state);
  ASSERT_EQ(zones.size(), size_t(synthetic_zone_count));
  EXPECT_EQ(zones[0].name, "x86_pkg_temp");
  EXPECT_EQ(values_of(zones[0].readings), (std::vector<double>{35, 40, 38}));
  // run_zones ignores the flag and still gives the run's own two sensors.
  EXPECT_EQ(run_zones(state).size(), 2u);
}

TEST(ReportContent, GraphListAndFooter) {
  Zones t;
  t.add("cpu", {40, 41, 42}).add("nvme", {60, 61});
  const ReportContent content = build_report_content(t.views, "2 zone(s) sampled 3 time(s)");
  // The readings run from 40 to 61, and the margin is a fifth of that span plus half a degree: 21
  // * 0.2 + 0.5 = 4.7 on each side.
  EXPECT_DOUBLE_EQ(content.y_min, 35.3);
  EXPECT_DOUBLE_EQ(content.y_max, 65.7);
  // Labels count samples from 1 and go as far as the longest series, though nvme has only two
  // readings.
  EXPECT_EQ(content.x_labels, (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_EQ(content.series.size(), 2u);
  EXPECT_EQ(content.series[1].name, "nvme");
  EXPECT_EQ(series_colour(1), (Rgb{60, 60, 200}));
  EXPECT_EQ(values_of(content.series[1].readings), (std::vector<double>{60, 61}));
  EXPECT_EQ(content.rows, (std::vector<std::vector<std::string>>{{"cpu", "42.0", "40.0", "42.0", ".+@"},
                                                                 {"nvme", "61.0", "60.0", "61.0", ".@"}}));
  EXPECT_EQ(content.footer, "2 zone(s) sampled 3 time(s)");
}

// Levels and limits, which the default table leaves out and --distinct shows, in either unit.
TEST(ZoneTable, LimitsAndLevelMarksInEitherUnit) {
  Zones t;
  t.add("hot", {101, 101}).add("warm", {85, 86}).add("cool", {40, 41}).add("bare", {30, 30});
  t.views[0].level = SensorLevel::crit;
  t.views[1].level = SensorLevel::high;
  t.views[2].level = SensorLevel::normal;
  // The fourth zone, bare, keeps neither limits nor a level, so its limit cells must come out
  // blank at full width.
  for (size_t i = 0; i < 3; ++i) {
    t.views[i].high = 84;
    t.views[i].crit = 100;
  }
  t.views[2].high = std::nullopt;
  // Crit is marked !! and high !, in two places kept free after each current reading, so min and
  // the columns after it stay aligned.
  EXPECT_EQ(zone_table_text(t.views, false, TableLook{.limits = true}),
            "zone                     cur       min     max    high    crit  history\n"
            "hot                   101.0C!!  101.0C  101.0C   84.0C  100.0C  ▅▅\n"
            "warm                   86.0C!    85.0C   86.0C   84.0C  100.0C  ▁█\n"
            "cool                   41.0C     40.0C   41.0C          100.0C  ▁█\n"
            "bare                   30.0C     30.0C   30.0C                  ▅▅\n"
            "4 zone(s) sampled 2 time(s)\n");
  // The levels are still set on these views, but without the limits look no mark appears. 101 C is
  // 101 * 1.8 + 32 = 213.8 F.
  EXPECT_EQ(zone_table_text(t.first(2, 2), false, TableLook{.unit = TemperatureUnit::fahrenheit}),
            "zone                     cur     min     max  history\n"
            "hot                   213.8F  213.8F  213.8F  ▅▅\n"
            "warm                  186.8F  185.0F  186.8F  ▁█\n"
            "2 zone(s) sampled 2 time(s)\n");
}

TEST(ReportContent, LevelsLimitsAndTheUnitShown) {
  Zones t;
  t.add("cpu", {100, 101}).add("nvme", {40, 41});
  t.views[0].level = SensorLevel::crit;
  t.views[0].high = 84;
  t.views[0].crit = 100;
  const ReportContent celsius = build_report_content(t.views, "");
  // No level was set for nvme, so its row reports unknown.
  EXPECT_EQ(celsius.row_levels, (std::vector<SensorLevel>{SensorLevel::crit, SensorLevel::unknown}));
  EXPECT_EQ(celsius.series[0].high, 84.0) << "the chart marks the limits";
  EXPECT_EQ(celsius.series[1].crit, std::nullopt);

  const ReportContent fahrenheit = build_report_content(t.views, "", HistoryLook::ramp, TemperatureUnit::fahrenheit);
  EXPECT_EQ(fahrenheit.unit, TemperatureUnit::fahrenheit);
  EXPECT_EQ(fahrenheit.rows[0], (std::vector<std::string>{"cpu", "213.8", "212.0", "213.8", ".@"}));
  // Fitted to the readings shown, 104 .. 213.8 F, with a fifth of their span and half a degree.
  EXPECT_DOUBLE_EQ(fahrenheit.y_min, 104 - 22.46);
  // Readings are converted before the range is fitted. Fitted in Celsius and converted afterwards,
  // the top would be 113.7 C, or 236.66 F, instead of 236.26.
  EXPECT_DOUBLE_EQ(fahrenheit.y_max, 213.8 + 22.46);
  EXPECT_EQ(values_of(fahrenheit.series[1].readings), (std::vector<double>{104, 105.8}));
  // The limits must follow the readings into Fahrenheit, or the marks would sit at the wrong
  // height: 100 C is 212 F and 84 C is 183.2 F.
  EXPECT_DOUBLE_EQ(*fahrenheit.series[0].crit, 212);
  EXPECT_DOUBLE_EQ(*fahrenheit.series[0].high, 183.2);

  const std::vector<std::string> titles_f = {"ZONE", "CUR F", "MIN F", "MAX F", "HISTORY"};
  for (size_t i = 0; i < titles_f.size(); ++i) {
    EXPECT_EQ(zone_list_title(zone_list_columns[i], TemperatureUnit::fahrenheit), titles_f[i]);
    EXPECT_EQ(zone_list_title(zone_list_columns[i], TemperatureUnit::celsius), zone_list_columns[i].title);
  }
}

TEST(LevelColour, ThemesOwnWarningAndCriticalOrPlainOnesThatReadOnWhite) {
  const Theme* nord = find_theme("nord");
  ASSERT_NE(nord, nullptr);
  EXPECT_EQ(level_colour(SensorLevel::high, nord), nord->palette[role::yellow]);
  EXPECT_EQ(level_colour(SensorLevel::crit, nord), nord->palette[role::red]);
  for (SensorLevel calm : {SensorLevel::normal, SensorLevel::unknown}) {
    EXPECT_EQ(level_colour(calm, nord), std::nullopt);
    EXPECT_EQ(level_colour(calm, nullptr), std::nullopt);
  }
  // Against white, text wants a contrast of 3:1 at least (WCAG's large text).
  auto luminance = [](Rgb c) {
    // Turns an 8-bit sRGB channel into linear light, which the weights below expect; the curve is
    // a straight line near black and a power above it.
    auto channel = [](int v) {
      const double s = v / 255.0;
      return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
  };
  for (SensorLevel level : {SensorLevel::high, SensorLevel::crit}) {
    const Rgb plain = *level_colour(level, nullptr);
    // White has luminance 1, hence 1.05 on top. A ratio of 3 allows the colour a luminance of 0.30
    // at most.
    EXPECT_GE(1.05 / (luminance(plain) + 0.05), 3.0) << level_name(level);
  }
  EXPECT_NE(level_colour(SensorLevel::high, nullptr), level_colour(SensorLevel::crit, nullptr));
}

TEST(ReportContent, FlatReadingsWidenTheRangeByOne) {
  Zones t;
  t.add("flat", {47, 47});
  const ReportContent content = build_report_content(t.views, "");
  // A fifth of a zero span plus half a degree would give 46.5 to 47.5; equal readings get a whole
  // degree on each side instead.
  EXPECT_EQ(content.y_min, 46);
  EXPECT_EQ(content.y_max, 48);
  EXPECT_EQ(content.rows[0][4], "++");
}

TEST(ReportContent, PaletteRepeatsEveryEightZones) {
  Zones t;
  for (int i = 0; i < 9; ++i) t.add("z", {40.0 + i});
  const ReportContent content = build_report_content(t.views, "");
  ASSERT_EQ(content.series.size(), 9u);
  EXPECT_EQ(series_colour(0), (Rgb{200, 60, 60}));
  // Index 8 wraps round to colour 0, while index 7 still has a colour of its own.
  EXPECT_EQ(series_colour(8), (Rgb{200, 60, 60}));
  EXPECT_EQ(series_colour(7), (Rgb{90, 90, 90}));
}

TEST(ReportContent, NoZones) {
  struct Case {
    const char* summary;
    const char* footer;
  };
  // An empty summary is replaced by a placeholder; any other text reaches the footer unchanged.
  const Case cases[] = {
      {"", "(no report yet)"},
      {"heatstrip: no temperature sensor found under /sys/class/thermal or /sys/class/hwmon",
       "heatstrip: no temperature sensor found under /sys/class/thermal or /sys/class/hwmon"},
  };
  for (const Case& c : cases) {
    const ReportContent content = build_report_content({}, c.summary);
    // With nothing to fit, the axis still gets a range that is not empty.
    EXPECT_EQ(content.y_min, 0);
    EXPECT_EQ(content.y_max, 1);
    EXPECT_TRUE(content.x_labels.empty());
    EXPECT_TRUE(content.series.empty());
    EXPECT_TRUE(content.rows.empty());
    EXPECT_EQ(content.footer, c.footer);
  }
}

/* With --distinct: readings that are no temperature */

constexpr double gap = std::numeric_limits<double>::quiet_NaN();
// In the tables below, the unavailable, stalled and asleep readings are NaN, while an implausible
// one keeps its number.
constexpr ReadingState ok = ReadingState::ok, implausible = ReadingState::implausible,
                       unavailable = ReadingState::unavailable, stalled = ReadingState::stalled,
                       asleep = ReadingState::asleep;

// One zone's readings with a state for each, so both vectors have the same length.
struct StatesCase {
  const char* what;
  std::vector<double> readings;
  std::vector<ReadingState> states;
  std::vector<std::string> row;  // cur, min, max, history as the list shows them
  const char* console;           // the console table's row after the name column
};

TEST(DistinctStates, ListAndConsoleShowTheWordOrTheMarkAndKeepTheRealExtremes) {
  // The newest reading's state decides the cur cell: a number, a number with ?, or a word. Min and
  // max come from the ok readings, so 35 and 113? give 35.0 for both; with only -104 and -112 to
  // go by, those are used and marked. The history has a blank for a missing reading and ? for an
  // implausible one, and scales the rest among themselves: a lone ok reading is flat and draws +.
  const StatesCase cases[] = {
      {"all ok", {40, 42}, {ok, ok}, {"42.0", "40.0", "42.0", ".@"}, "   42.0C    40.0C    42.0C   ▁█"},
      {"asleep now", {40, 42, gap}, {ok, ok, asleep}, {"asleep", "40.0", "42.0", ".@ "},
       "  asleep    40.0C    42.0C   ▁█ "},
      {"stalled now", {40, gap}, {ok, stalled}, {"stalled", "40.0", "40.0", "+ "}, " stalled    40.0C    40.0C   ▅ "},
      {"a failed read", {gap, 41}, {unavailable, ok}, {"41.0", "41.0", "41.0", " +"}, "   41.0C    41.0C    41.0C    ▅"},
      {"unavailable now", {41, gap}, {ok, unavailable}, {"n/a", "41.0", "41.0", "+ "}, "     n/a    41.0C    41.0C   ▅ "},
      {"never read", {gap}, {asleep}, {"asleep", "n/a", "n/a", " "}, "  asleep      n/a      n/a    "},
      // An unconnected input: marked, and kept out of the real extremes while there are any.
      {"implausible now", {35, 113}, {ok, implausible}, {"113.0?", "35.0", "35.0", "+?"},
       "  113.0C?   35.0C    35.0C   ▅?"},
      {"only implausible", {-104, -112}, {implausible, implausible}, {"-112.0?", "-112.0?", "-104.0?", "??"},
       " -112.0C? -112.0C? -104.0C?  ??"},
  };
  for (const StatesCase& c : cases) {
    SCOPED_TRACE(c.what);
    ZoneView zone{"z", c.readings, std::nullopt, c.states};
    const ReportContent content = build_report_content(std::span<const ZoneView>(&zone, 1), "");
    // Skips the name cell, which the cases leave out.
    EXPECT_EQ(std::vector<std::string>(content.rows[0].begin() + 1, content.rows[0].end()), c.row);
    // The 1 makes the name column one character wide, just enough for z, so the cells begin right
    // after it.
    const std::string table = zone_table_text(std::span<const ZoneView>(&zone, 1), false, 1);
    const size_t row = table.find('\n') + 1;
    // Takes the first line after the header, without the name's one character and without the
    // newline.
    EXPECT_EQ(table.substr(row + 1, table.find('\n', row) - row - 1), c.console);
  }
}

// A mark or a word in one row must not move the next cells of that row: every cell ends in
// the column where its title ends, the mark's place just after it.
TEST(DistinctStates, MarkedAndUnmarkedRowsKeepTheTitlesColumns) {
  struct Row {
    const char* name;  // no capitals: the only ones in a row are its unit letters
    std::vector<double> readings;
    std::vector<ReadingState> states;
    const char* ends;   // the row's characters where cur, min, max, high and crit end
    const char* marks;  // and just after the cur, min and max cells
  };
  // The letters are the last ones of each cell: C for a number's unit, p for asleep, a for n/a.
  // The row named never has no number in its first three cells, yet its limits still end in C.
  const Row rows[] = {
      {"steady", {40, 42}, {ok, ok}, "CCCCC", "   "},
      {"floating", {-104, -112}, {implausible, implausible}, "CCCCC", "???"},
      {"spiked", {35, 113}, {ok, implausible}, "CCCCC", "?  "},
      {"asleep", {40, gap}, {ok, asleep}, "pCCCC", "   "},
      {"never", {gap, gap}, {unavailable, asleep}, "paaCC", "   "},
  };
  struct Look {
    const char* what;
    TableLook look;
    char letter;
  };
  const Look looks[] = {
      {"with limits", {.limits = true}, 'C'},
      {"with limits, in F", {.unit = TemperatureUnit::fahrenheit, .limits = true}, 'F'},
      {"without limits", {}, 'C'},
  };
  Zones t;
  for (const Row& row : rows) t.add(row.name, row.readings);
  // rows and t.views are in the same order, so one index pairs a zone with its states. No level is
  // set, which keeps the ! marks out of the places checked here.
  for (size_t i = 0; i < t.views.size(); ++i) {
    t.views[i].states = rows[i].states;
    t.views[i].high = 84;
    t.views[i].crit = 100;
  }
  for (const Look& l : looks) {
    SCOPED_TRACE(l.what);
    const std::string table = zone_table_text(t.views, false, l.look);
    std::vector<std::string> lines;
    // Relies on the table ending in a newline: each line runs up to the next one, and the loop
    // stops when `at` reaches the end of the text.
    for (size_t at = 0; at < table.size();) {
      const size_t end = table.find('\n', at);
      lines.push_back(table.substr(at, end - at));
      at = end + 1;
    }
    std::vector<size_t> title_ends;
    for (const char* title : {"cur", "min", "max", "high", "crit"}) {
      // The match begins at the space before the title, so adding the title's length lands on its
      // last letter. The spaces on both sides keep a title from matching inside a longer word.
      const size_t at = lines[0].find(std::string(" ") + title + " ");
      if (at != std::string::npos) title_ends.push_back(at + std::strlen(title));
    }
    // High and crit are in the header only when limits are shown, although each view has them set.
    ASSERT_EQ(title_ends.size(), l.look.limits ? 5u : 3u) << lines[0];
    for (size_t i = 0; i < std::size(rows); ++i) {
      const std::string& line = lines[i + 1];
      std::string ends, marks;
      for (size_t k = 0; k < title_ends.size(); ++k) {
        // A byte offset serves as a column here, because the names are ASCII and the block glyphs
        // come after the last cell checked.
        const char c = line.at(title_ends[k]);
        // The unit letter is written as C in either unit, so one expected string per row covers
        // Fahrenheit too.
        ends += c == l.letter ? 'C' : c;
        if (k < 3) marks += line.at(title_ends[k] + 1);
      }
      // Without limits only the first three letters apply.
      EXPECT_EQ(ends, std::string(rows[i].ends).substr(0, title_ends.size())) << line;
      EXPECT_EQ(marks, rows[i].marks) << line;
    }
  }
}

TEST(DistinctStates, TheChartHasGapsAndItsRangeFitsTheRealReadings) {
  Zones t;
  t.add("board", {-104, -112});
  t.add("cpu", {40, 50});
  const std::vector<ReadingState> floating = {implausible, implausible};
  const std::vector<ReadingState> cpu = {ok, ok};
  t.views[0].states = floating;
  t.views[1].states = cpu;
  const ChartContent chart = run_chart(t.views);
  // NaN is not equal to itself, so these need isnan. The chart drops the implausible numbers,
  // which the list would still show with a ?.
  EXPECT_TRUE(std::isnan(chart.series[0].readings[0]) && std::isnan(chart.series[0].readings[1]));
  EXPECT_EQ(chart.series[1].readings, (std::vector<double>{40, 50}));
  // Only cpu's 40 to 50 counts: 10 * 0.2 + 0.5 = 2.5 on each side. With board's -112 included,
  // cpu's line would be squeezed against the top.
  EXPECT_DOUBLE_EQ(chart.y_min, 40 - 2.5);
  EXPECT_DOUBLE_EQ(chart.y_max, 50 + 2.5);

  // Nothing real to fit: the empty chart's range.
  t.views.pop_back();
  const ChartContent none = run_chart(t.views);
  EXPECT_EQ(none.y_min, 0);
  EXPECT_EQ(none.y_max, 1);
}

}  // namespace
