/*
 * Checks the small history lines a list can draw in place of a column's text. The first tests
 * cover the arithmetic: sparkline_area gives the rectangle inside a cell, and sparkline_runs turns
 * values into connected runs of points in such a rectangle. The painting tests then draw a list in
 * a window and look for the line colours at the places that arithmetic predicts, and for unchanged
 * pixels elsewhere.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "tests/unit/widgets/paint_fixture.h"
#include "toolkit/widgets/list_view.h"

// It stays outside the unnamed namespace because GoogleTest finds PrintTo by argument-dependent
// lookup, which would not see it there; failures would then print raw bytes instead of
// coordinates.
void PrintTo(const SparkPoint& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }

namespace {

// NaN stands for a value that was not recorded; it ends the current run.
const double missing = std::numeric_limits<double>::quiet_NaN();

// Values are spaced evenly from the first column to the last and scaled between the lowest and
// highest value kept. With twelve values for ten columns the two oldest are dropped before
// scaling, so 2 sits at the bottom. A missing value keeps its place: in the broken line the points
// fall at x = 10, 16 and 19, with the gap at 13.
TEST(ListSparkline, PointsSpreadOverTheAreaNewestAtTheRight) {
  const PixelRect area{10, 20, 20, 30};  // x 10 .. 19, y 20 .. 29
  using Runs = std::vector<std::vector<SparkPoint>>;
  struct Case {
    const char* name;
    std::vector<double> values;
    Runs runs;
  };
  const Case cases[] = {
      {"rising: lowest at the bottom, highest at the top", {0, 1, 2},
       {{{10, 29}, {15, 24}, {19, 20}}}},
      {"flat: the middle row", {5, 5}, {{{10, 24}, {19, 24}}}},
      {"one value: at the right", {7}, {{{19, 24}}}},
      {"more values than columns: the newest, one a column",
       {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
       {{{10, 29}, {11, 28}, {12, 27}, {13, 26}, {14, 25}, {15, 24}, {16, 23}, {17, 22},
         {18, 21}, {19, 20}}}},
      {"a missing value breaks the line", {1, missing, 3, 2}, {{{10, 29}}, {{16, 20}, {19, 24}}}},
      {"nothing but missing values", {missing, missing}, {}},
      {"no values", {}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(sparkline_runs(c.values, area), c.runs) << c.name;
  EXPECT_TRUE(sparkline_runs({1, 2}, PixelRect{}).empty()) << "no room";
}

// The area leaves 5 px at the left of the cell, 3 at its right and 3 above and below. A 70 px
// column gives 62 px, from 157 to 219, and an 18 px row gives 12. A cell without room, or a column
// that does not exist, gives an empty area.
TEST(ListSparkline, AreaIsTheCellsTextRoomInsideTheRow) {
  ListView list = make_list_view(nullptr, 0, 0, nullptr, nullptr, 20, 20, 440, 195);
  // "Size" starts at 20 + 2 + 130; row 1's top is 20 + 20 + 2 + 18.
  EXPECT_EQ(sparkline_area(list, 1, 1), (PixelRect{157, 63, 157 + 62, 60 + 18 - 3}));
  list.columns[1].width = 15;  // 7 pixels of room: no text either
  EXPECT_TRUE(sparkline_area(list, 1, 1).empty());
  EXPECT_TRUE(sparkline_area(list, 1, 7).empty()) << "no such column";
}

class SparklinePaint : public PaintTest {
 protected:
  // A zone list: names, then a history column drawn as sparklines but for the last row,
  // which has no values and keeps its text.
  ListView zone_list() {
    clear_to_white();
    ListView list = make(make_list_view, 20, 20, 440, 195);
    list.columns.clear();
    add_column(list, "ZONE", 120);
    add_column(list, "HISTORY", 200);
    list.rows = {{"cpu", "text under a line"}, {"gpu", "text under a line"}, {"nvme", "kept text"}};
    list.sparkline_column = 1;
    // Entries match rows by index. There are two for three rows, so the third row falls back to
    // its text.
    list.sparklines = {{{40, 45, 50, 60}, red}, {{60, 50, 40}, blue}};
    return list;
  }

  int count(uint32_t colour, const PixelRect& r) {
    return pixels_of(colour, r.x0, r.y0, r.width(), r.height());
  }

  const Rgb red{220, 30, 30};
  const Rgb blue{30, 30, 220};
};

TEST_F(SparklinePaint, EachRowDrawsItsLineInItsColourScaledToTheRow) {
  use_look(false, false);
  ListView list = zone_list();
  paint(list);
  const PixelRect rising = sparkline_area(list, 0, 1);
  const PixelRect falling = sparkline_area(list, 1, 1);
  ASSERT_EQ(rising.height(), list.row_height - 6);
  const int right = rising.x1 - 1, bottom = rising.y1 - 1;

  EXPECT_EQ(pixel_at(right, rising.y0), pixel(red)) << "the newest and highest: top right";
  EXPECT_EQ(pixel_at(rising.x0, bottom), pixel(red)) << "the oldest and lowest: bottom left";
  EXPECT_EQ(pixel_at(right, falling.y1 - 1), pixel(blue)) << "the newest and lowest";
  EXPECT_EQ(pixel_at(falling.x0, falling.y0), pixel(blue));
  // Counting the colour over the whole window and again inside the area gives the same number only
  // if no pixel of the line falls outside.
  EXPECT_EQ(count(pixel(red), {0, 0, 480, 360}), count(pixel(red), rising)) << "inside its area";
  EXPECT_EQ(count(pixel(blue), {0, 0, 480, 360}), count(pixel(blue), falling));
  // A thin line: one pixel in each column it crosses flat.
  EXPECT_EQ(count(pixel(red), {rising.x0, rising.y0, rising.x0 + 1, rising.y1}), 1);

  // The top byte is masked off so that the colour compares equal to pixels that carry only red,
  // green and blue.
  const uint32_t text = styles.styles[0].text_color & 0xffffff;
  EXPECT_EQ(count(text, rising), 0) << "no text under the line";
  EXPECT_EQ(count(text, falling), 0);
  EXPECT_GT(count(text, sparkline_area(list, 2, 1)), 0) << "a row without values keeps its text";
  EXPECT_GT(count(text, sparkline_area(list, 0, 0)), 0) << "the other columns keep theirs";
  EXPECT_EQ(x_errors, 0);
}

// Everything but the lines looks as the list without them whose cells there are empty:
// the selection, separators, frame, header and the other cells.
TEST_F(SparklinePaint, OutsideTheLinesTheListLooksAsWithoutThem) {
  for (bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "square");
    use_look(true, rounded);
    ListView with = zone_list();
    // Selecting row 0 puts the selection's background behind a line, so the comparison covers that
    // too.
    with.selected = 0;
    paint(with);
    const std::vector<uint32_t> got = read_pixels(display, window, 480, 360);
    ListView without = zone_list();
    without.selected = 0;
    without.sparklines.clear();
    // With the lines gone these two cells would draw their text again, so it is blanked; the third
    // row keeps its text in both lists.
    without.rows[0][1] = without.rows[1][1] = "";
    paint(without);
    const std::vector<uint32_t> want = read_pixels(display, window, 480, 360);
    ASSERT_EQ(got.size(), want.size());
    const PixelRect lines[] = {sparkline_area(with, 0, 1), sparkline_area(with, 1, 1)};
    int differing = 0;
    for (int y = 0; y < 360; ++y) {
      for (int x = 0; x < 480; ++x) {
        bool on_a_line = false;
        for (const PixelRect& r : lines) on_a_line |= contains(r, {x, y, x + 1, y + 1});
        differing += !on_a_line && got[size_t(y * 480 + x)] != want[size_t(y * 480 + x)];
      }
    }
    EXPECT_EQ(differing, 0);
  }
  EXPECT_EQ(x_errors, 0);
}

// The disabled colour replaces the row's own one, so no red may remain anywhere in the window.
TEST_F(SparklinePaint, ADisabledListDrawsItsLinesInTheDisabledColour) {
  use_look(true, true);
  ListView list = zone_list();
  list.common.enabled = 0;
  paint(list);
  const PixelRect rising = sparkline_area(list, 0, 1);
  EXPECT_EQ(pixel_at(rising.x1 - 1, rising.y0), pixel(list.disabled_rgb));
  EXPECT_EQ(count(pixel(red), {0, 0, 480, 360}), 0);
  EXPECT_EQ(x_errors, 0);
}

}  // namespace
