/*
 * Checks how the monitor window's designed boxes are refitted to a window size, and how the zone
 * list's columns follow the list's width. Boxes are laid out one table row at a time, then
 * compared with the design at small sizes and with worked-out boxes at larger ones.
 */
#include "app/window/monitor_layout.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "app/monitor/zone_report.h"

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WidgetBox, outside the unnamed one below. Failed comparisons then print readable boxes.
void PrintTo(const WidgetBox& box, std::ostream* out) {
  *out << "(" << box.x << ", " << box.y << ", " << box.width << " x " << box.height << ")";
}

namespace {

std::vector<WidgetBox> layout_for(int width, int height) {
  std::vector<WidgetBox> boxes;
  for (const WidgetRow& row : monitor_widgets) boxes.push_back(laid_out_box(row, width, height));
  return boxes;
}

std::vector<WidgetBox> designed_boxes() {
  std::vector<WidgetBox> boxes;
  for (const WidgetRow& row : monitor_widgets) boxes.push_back(row.box);
  return boxes;
}

TEST(MonitorLayout, KeepsTheDesignedBoxesUpTo960By680) {
  // The first size is the boundary itself; the others fall short in both directions or in just
  // one, and neither kind may shrink or shift a box.
  const int sizes[][2] = {{960, 680}, {640, 480}, {200, 150}, {960, 150}, {200, 680}};
  for (const auto& size : sizes) {
    EXPECT_EQ(layout_for(size[0], size[1]), designed_boxes()) << size[0] << "x" << size[1];
  }
}

// 240 more pixels across and 220 down: the text lines, the graph, the list, the hint
// and the footer widen; the graph and the list share the height; the rest moves down.
TEST(MonitorLayout, ALargerWindowWidensTheWideRowsAndSplitsTheHeight) {
  struct Case {
    const char* name;
    WidgetBox box;
  };
  // The 220 extra pixels are halved: the graph grows from 175 to 285 and the list from 195 to 305.
  // The list therefore starts 110 lower, at 395, and the rows below it 220 lower, so count_label
  // goes from 495 to 715.
  const Case cases[] = {
      {"heading_label", {20, 12, 1160, 26}},     {"progress_label", {20, 40, 1160, 26}},
      {"status_label", {20, 68, 1160, 26}},      {"zone_graph", {20, 100, 1160, 285}},
      {"zone_list", {20, 395, 1160, 305}},       {"count_label", {20, 715, 90, 34}},
      {"count_entry", {110, 715, 55, 34}},       {"interval_label", {185, 715, 90, 34}},
      {"interval_entry", {275, 715, 55, 34}},    {"hint_label", {345, 715, 835, 34}},
      {"sample_button", {20, 765, 180, 34}},     {"stop_button", {210, 765, 100, 34}},
      {"example_button", {320, 765, 220, 34}},   {"selftest_button", {550, 765, 220, 34}},
      {"footer_label", {20, 820, 1160, 28}},
  };
  ASSERT_EQ(std::size(cases), size_t(widget_count));
  for (int row = 0; row < widget_count; ++row) {
    EXPECT_EQ(cases[row].name, std::string(monitor_widgets[row].name));
    EXPECT_EQ(laid_out_box(monitor_widgets[row], 1200, 900), cases[row].box) << cases[row].name;
  }
  // The margins stay: 20 pixels on the right, 52 under the footer.
  const WidgetBox footer = widget_box_in("footer_label", 1200, 900);
  EXPECT_EQ(1200 - (footer.x + footer.width), 20);
  EXPECT_EQ(900 - (footer.y + footer.height), 52);
}

TEST(MonitorLayout, OneDimensionAtATimeAndAnOddPixelGoesToTheList) {
  // Only wider: nothing moves down.
  EXPECT_EQ(widget_box_in("zone_list", 1000, 600), (WidgetBox{20, 285, 960, 195}));
  EXPECT_EQ(widget_box_in("sample_button", 1000, 600), (WidgetBox{20, 545, 180, 34}));
  // Only taller, by one pixel.
  EXPECT_EQ(widget_box_in("zone_graph", 900, 681), (WidgetBox{20, 100, 920, 175}));
  EXPECT_EQ(widget_box_in("zone_list", 900, 681), (WidgetBox{20, 285, 920, 196}));
  EXPECT_EQ(widget_box_in("count_entry", 900, 681), (WidgetBox{110, 496, 55, 34}));
}

TEST(ZoneListColumns, ZoneTakesTheWidthTheOthersLeave) {
  struct Case {
    int list_width;
    int zone_width;
  };
  // The other columns leave 240 at a list width of 920, so 1160 gives 240 + 240 = 480 and 921
  // gives 241. At 500 the column holds at 240 instead of shrinking.
  const Case cases[] = {{920, 240}, {1160, 480}, {921, 241}, {500, 240}};
  for (const Case& c : cases) {
    std::vector<ReportColumn> columns = zone_list_columns_for(c.list_width);
    ASSERT_EQ(columns.size(), 5u);
    EXPECT_STREQ(columns[0].title, "ZONE");
    EXPECT_EQ(columns[0].width, c.zone_width) << c.list_width;
    for (size_t i = 1; i < columns.size(); ++i) {
      EXPECT_EQ(columns[i].width, zone_list_columns[i].width) << columns[i].title;
    }
  }
}

}  // namespace
