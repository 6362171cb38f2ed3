/*
 * Paints labels, buttons, entries, graphs and lists in plain, themed, square and rounded looks.
 * The parameterised test walks each widget through a chain of states and asks only that no X error
 * is counted. The others set up one situation and compare chosen pixels with colours taken from
 * the widget or from the first style. use_look comes before the widgets are made, and some tests
 * wipe the window to white between rounds so that leftovers cannot spoil the result.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <string>

#include "tests/unit/widgets/paint_fixture.h"
#include "toolkit/render/boxes.h"
#include "toolkit/render/color.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/style.h"
#include "toolkit/render/theme.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list_view.h"
#include "toolkit/widgets/text_entry.h"

namespace {

struct Look {
  bool themed;
  bool rounded;
};

class PaintEveryLook : public PaintTest, public ::testing::WithParamInterface<Look> {};

// States pile up on each widget: the button disabled at the end is still pressed and focused, and
// the graph without series is still hovered.
TEST_P(PaintEveryLook, EveryWidgetInEveryStatePaintsWithoutXErrors) {
  use_look(GetParam().themed, GetParam().rounded);

  Label label = make(make_label, 10, 10, 200, 40);
  set_text(label, "&Wrapped label text that needs two lines");
  label.wrap = 1;
  paint(label);
  Label selectable = make(make_label, 10, 60, 200, 20);
  selectable.selectable = 1;
  selectable.selection_start = 1;
  selectable.selection_end = 3;
  selectable.xalign = 0.5;
  paint(selectable);
  selectable.common.enabled = 0;
  paint(selectable);

  Button button = make(make_button, 220, 10, 180, 34);
  button.inner_outline = 1;
  paint(button);
  button.pressed = 1;
  button.common.focused = 1;
  paint(button);
  button.common.enabled = 0;
  paint(button);

  TextEntry entry = make(make_text_entry, 10, 90, 120, 34);
  paint(entry);
  entry.common.focused = 1;
  entry.anchor = 2;
  entry.align = 1;
  paint(entry);
  entry.password = 1;
  paint(entry);
  set_text(entry, "");
  paint(entry);
  entry.common.enabled = 0;
  paint(entry);

  Graph graph = make(make_graph, 10, 130, 460, 120);
  paint(graph);
  graph.hovering = 1;
  graph.hover_x = graph.common.left + graph.left_margin + 40;
  graph.hover_y = graph.common.top + 40;
  graph.series[0].kind = SeriesKind::ohlc_bars;
  graph.view_start = 3.5;
  graph.view_count = 9;
  paint(graph);
  graph.series.clear();
  paint(graph);

  ListView list = make(make_list_view, 10, 255, 460, 100);
  // One row gets an extra cell and another keeps a single one, so each view mode below is painted
  // with rows that do not match the columns.
  list.rows[1].push_back("a cell past the last column");
  list.rows[2].resize(1);
  for (int mode : {3, 1, 2, 0, 9}) {
    list.view_mode = mode;
    list.selected = 1;
    paint(list);
  }
  list.common.enabled = 0;
  paint(list);

  // X errors arrive late; XSync waits until the server has handled all requests, so that the count
  // is complete when it is read.
  XSync(display, False);
  EXPECT_EQ(x_errors, 0);
}

INSTANTIATE_TEST_SUITE_P(Looks, PaintEveryLook,
                         ::testing::Values(Look{false, false}, Look{true, false},
                                           Look{false, true}, Look{true, true}),
                         [](const ::testing::TestParamInfo<Look>& info) {
                           return std::string(info.param.themed ? "Themed" : "Plain") +
                                  (info.param.rounded ? "Rounded" : "Square");
                         });

TEST_F(PaintTest, WithoutAFontShapesAreDrawnButNoText) {
  use_look(false, false);
  // Copied before the list is replaced by this single style, so that no other style can supply a
  // font.
  Style fontless = styles.styles[0];
  fontless.font = nullptr;
  styles.styles = {fontless};

  Label label = make(make_label, 10, 10, 200, 26);
  set_text(label, "no font, no text");
  paint(label);
  EXPECT_EQ(pixels_other_than(0xffffff, 10, 10, 200, 26), 0);

  Button button = make(make_button, 10, 50, 180, 34);
  paint(button);
  // The middle of a 180 by 34 button at (10, 50): 10 + 90 and 50 + 17.
  EXPECT_EQ(pixel_at(100, 67), pixel(fontless.fill_rgb)) << "the caption's middle stays fill";
  TextEntry entry = make(make_text_entry, 10, 90, 120, 34);
  entry.common.focused = 1;
  paint(entry);
  Graph graph = make(make_graph, 10, 130, 460, 120);
  graph.hovering = 1;
  graph.hover_x = 200;
  graph.hover_y = 180;
  paint(graph);
  EXPECT_EQ(graph.left_margin, 56) << "tick labels measured at 8 px per byte";
  ListView list = make(make_list_view, 10, 255, 460, 100);
  paint(list);
  EXPECT_EQ(x_errors, 0);
}

TEST_F(PaintTest, FocusedEntryHasATwoPixelRingInTheFocusColour) {
  for (bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "square");
    use_look(false, rounded);
    TextEntry entry = make(make_text_entry, 40, 40, 200, 34);
    // The entry's top is at 40. A two pixel line may cover rows 39 and 40 or 40 and 41; counting
    // over all three accepts either and still catches a width of 1 or 3.
    auto ring_rows = [&] {
      int rows = 0;
      for (int y : {39, 40, 41})
        if (pixel_at(140, y) == pixel(entry.focus_rgb)) ++rows;
      return rows;
    };
    paint(entry);
    EXPECT_EQ(ring_rows(), 0);
    entry.common.focused = 1;
    paint(entry);
    EXPECT_EQ(ring_rows(), 2);
    EXPECT_EQ(x_errors, 0);
  }
}

TEST_F(PaintTest, SelectedListRowIsFilledInTheSelectionColour) {
  for (bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "square");
    use_look(false, rounded);
    ListView list = make(make_list_view, 20, 20, 440, 195);
    list.selected = 1;
    paint(list);
    int x = list.common.right - 20;  // right of the three columns: no text there
    EXPECT_EQ(pixel_at(x, row_top(list, 1) + 9), pixel(list.selection_rgb));
    EXPECT_EQ(pixel_at(x, row_top(list, 2) + 9), pixel(list.bg_rgb));
    // The grid line under the selected row must survive; a selection fill one row too tall would
    // hide it.
    EXPECT_EQ(pixel_at(x, row_top(list, 1) + list.row_height), pixel(list.grid_rgb));
  }
}

TEST_F(PaintTest, GraphFrameIsSkippedWhenThePanelWasDrawnSmooth) {
  for (bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "square");
    use_look(false, rounded);
    Graph graph = make(make_graph, 40, 40, 300, 175);
    // Both rounds paint at the same place; the frame of the square round would otherwise stay
    // visible where the rounded one draws none.
    XSetForeground(display, gc, WhitePixel(display, screen));
    XFillRectangle(display, window, gc, 0, 0, 480, 360);
    paint(graph);
    EXPECT_FALSE(panel_drawn_smooth) << "the graph clears the flag it consumed";
    uint32_t outline = pixel(styles.styles[0].outline_rgb);
    int mid = graph.common.top + 100;
    // Comparing two bools covers both looks at once: the outline must be there when square and
    // absent when rounded.
    EXPECT_EQ(pixel_at(graph.common.left, mid) == outline, !rounded);
    EXPECT_EQ(pixel_at(graph.common.right, mid) == outline, !rounded);
  }
}

TEST_F(PaintTest, PressedButtonIsFilledWithTheActiveFill) {
  use_look(false, false);
  // Used only before the second use_look. After it the style is read from the list again, since
  // this reference would dangle if the list were refilled.
  const Style& style = styles.styles[0];
  Button button = make(make_button, 40, 40, 180, 34);
  button.common.text = "Go";
  paint(button);
  EXPECT_EQ(pixel_at(50, 57), pixel(style.fill_rgb));
  button.pressed = 1;
  paint(button);
  EXPECT_EQ(pixel_at(50, 57), pixel(style.active_fill_rgb));

  // Smooth bodies shade the active fill from lighter at the top to darker at the bottom.
  use_look(false, true);
  paint(button);
  Rgb top = lighten(styles.styles[0].active_fill_rgb, rounded_look().top_lighten);
  Rgb bottom = darken(styles.styles[0].active_fill_rgb, rounded_look().bottom_darken);
  // Row 57 is row 17 of a body whose 34 rows count from 0 to 33, so the shade there is 17/33 of
  // the way from top to bottom.
  Rgb expected = mix(top, bottom, 17.0 / 33.0);
  uint32_t got = pixel_at(50, 57);
  EXPECT_NEAR(int(got >> 16), expected.r, 2);
  EXPECT_NEAR(int((got >> 8) & 0xff), expected.g, 2);
  EXPECT_NEAR(int(got & 0xff), expected.b, 2);
  EXPECT_EQ(x_errors, 0);
}

// The header's cells may all be drawn before the titles only while no title reaches a later
// cell: a title running past its own is covered by the next cell, as when each cell comes
// just before its title.
TEST_F(PaintTest, ATitleRunningPastItsCellIsCoveredByTheNext) {
  for (bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "square");
    use_look(false, rounded);
    ListView list = make(make_list_view, 20, 20, 440, 195);
    list.columns.clear();
    add_column(list, "A title far longer than its narrow column", 60);
    add_column(list, "B", 200);
    XSetForeground(display, gc, WhitePixel(display, screen));
    XFillRectangle(display, window, gc, 0, 0, 480, 360);
    paint(list);
    const ColumnSpan next = column_span(list, 1);
    const uint32_t text = styles.styles[0].text_color & 0xffffff;
    // Starts 30 pixels into the second cell to leave out its own "B", and ends at 150 of its 200
    // pixels.
    EXPECT_EQ(pixels_of(text, next.left + 30, list.common.top + 4, 120, list.header_height - 7), 0);
    EXPECT_EQ(x_errors, 0);
  }
}

}  // namespace
