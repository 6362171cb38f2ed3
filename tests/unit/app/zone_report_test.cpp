#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/monitor/zone_report.h"
#include "tests/support/memory_file.h"

namespace {

struct Tables {
  ZoneName names[max_sensors] = {};
  SampleRow samples[max_sensors] = {};
  int n = 0;

  void add(const char* name, const std::vector<double>& readings) {
    std::snprintf(names[n], zone_name_size, "%s", name);
    for (size_t j = 0; j < readings.size(); ++j) samples[n][j] = readings[j];
    ++n;
  }
};

TEST(Sparkline, LevelsAndGlyphs) {
  struct Case {
    std::vector<double> readings;
    std::vector<int> levels;
    const char* blocks;
    const char* ramp;
  };
  const Case cases[] = {
      {{35, 40, 38, 36, 41}, {0, 6, 4, 1, 7}, "▁▇▅▂█", ".#+-@"},
      {{47, 47, 47}, {4, 4, 4}, "▅▅▅", "+++"},
      {{47}, {4}, "▅", "+"},
      {{0, 5, 14}, {0, 3, 7}, "▁▄█", ".=@"},  // 2.5 rounds up
      {{-273.15, 65261.85, 40}, {0, 7, 0}, "▁█▁", ".@."},
  };
  for (const Case& c : cases) {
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
  auto t = std::make_unique<Tables>();
  t->add("x86_pkg_temp", {35, 40, 38, 36, 41});
  t->add("flat", {47, 47, 47, 47, 47});
  t->add("a_thirty_character_zone_name_x", {41, 41, 41, 41, 35});
  t->add("sentinels", {-273.15, 65261.85, 40, 40, 40});
  EXPECT_EQ(zone_table_text(t->names, t->samples, t->n, 5, false),
            "zone                     cur     min     max  history\n"
            "x86_pkg_temp           41.0C   35.0C   41.0C  ▁▇▅▂█\n"
            "flat                   47.0C   47.0C   47.0C  ▅▅▅▅▅\n"
            "a_thirty_character_zone_name_x   35.0C   35.0C   41.0C  ████▁\n"
            "sentinels              40.0C -273.1C 65261.8C  ▁█▁▁▁\n"
            "4 zone(s) sampled 5 time(s)\n");
  EXPECT_EQ(zone_table_text(t->names, t->samples, 1, 2, true),
            "zone                     cur     min     max  history\n"
            "x86_pkg_temp           40.0C   35.0C   40.0C  ▁█\n"
            "1 zone(s) sampled 2 time(s)\n"
            "selftest: ok (1 mock zones x 2 samples)\n");
}

TEST(ZoneTable, PrintWritesTheTextToTheStream) {
  auto t = std::make_unique<Tables>();
  t->add("acpitz", {45});
  MemoryFile out;
  print_zone_table(out.file(), t->names, t->samples, 1, 1, false);
  EXPECT_EQ(out.text(), zone_table_text(t->names, t->samples, 1, 1, false));
}

TEST(BuildZones, ReplacesZonesAndSetsSummary) {
  auto t = std::make_unique<Tables>();
  t->add("a", {1, 2, 3});
  t->add("b", {4, 5, 6});
  auto state = std::make_unique<MonitorState>();
  state->zones = {{"old", {9}}, {"older", {9}}, {"oldest", {9}}};
  build_zones(*state, t->names, t->samples, 2, 2);
  ASSERT_EQ(state->zones.size(), 2u);
  EXPECT_EQ(state->zones[1].name, "b");
  EXPECT_EQ(state->zones[1].history, (std::vector<double>{4, 5}));
  EXPECT_EQ(state->summary, "2 zone(s) sampled 2 time(s)");
}

TEST(ReportContent, GraphListAndFooter) {
  auto state = std::make_unique<MonitorState>();
  state->zones = {{"cpu", {40, 41, 42}}, {"nvme", {60, 61}}};
  state->summary = "2 zone(s) sampled 3 time(s)";
  const ReportContent content = build_report_content(*state);
  EXPECT_DOUBLE_EQ(content.y_min, 35.3);
  EXPECT_DOUBLE_EQ(content.y_max, 65.7);
  EXPECT_EQ(content.x_labels, (std::vector<std::string>{"1", "2", "3"}));
  ASSERT_EQ(content.series.size(), 2u);
  EXPECT_EQ(content.series[1].name, "nvme");
  EXPECT_EQ(content.series[1].colour, (Rgb{60, 60, 200}));
  EXPECT_EQ(content.series[1].values, (std::vector<double>{60, 61}));
  EXPECT_EQ(content.rows, (std::vector<std::vector<std::string>>{{"cpu", "42.0", "40.0", "42.0", ".+@"},
                                                                 {"nvme", "61.0", "60.0", "61.0", ".@"}}));
  EXPECT_EQ(content.footer, "2 zone(s) sampled 3 time(s)");
}

TEST(ReportContent, FlatReadingsWidenTheRangeByOne) {
  auto state = std::make_unique<MonitorState>();
  state->zones = {{"flat", {47, 47}}};
  const ReportContent content = build_report_content(*state);
  EXPECT_EQ(content.y_min, 46);
  EXPECT_EQ(content.y_max, 48);
  EXPECT_EQ(content.rows[0][4], "++");
}

TEST(ReportContent, PaletteRepeatsEveryEightZones) {
  auto state = std::make_unique<MonitorState>();
  for (int i = 0; i < 9; ++i) state->zones.push_back({"z" + std::to_string(i), {40.0 + i}});
  const ReportContent content = build_report_content(*state);
  ASSERT_EQ(content.series.size(), 9u);
  EXPECT_EQ(content.series[0].colour, (Rgb{200, 60, 60}));
  EXPECT_EQ(content.series[8].colour, (Rgb{200, 60, 60}));
  EXPECT_EQ(content.series[7].colour, (Rgb{90, 90, 90}));
}

TEST(ReportContent, NoZones) {
  struct Case {
    const char* summary;
    const char* footer;
  };
  const Case cases[] = {
      {"", "(no report yet)"},
      {"heatstrip: no temperature sensor found under /sys/class/thermal or /sys/class/hwmon",
       "heatstrip: no temperature sensor found under /sys/class/thermal or /sys/class/hwmon"},
  };
  for (const Case& c : cases) {
    auto state = std::make_unique<MonitorState>();
    state->summary = c.summary;
    const ReportContent content = build_report_content(*state);
    EXPECT_EQ(content.y_min, 0);
    EXPECT_EQ(content.y_max, 1);
    EXPECT_TRUE(content.x_labels.empty());
    EXPECT_TRUE(content.series.empty());
    EXPECT_TRUE(content.rows.empty());
    EXPECT_EQ(content.footer, c.footer);
  }
}

}  // namespace
