/*
 * Paints widgets, reads the pixels back and compares them with a reference picture or with the
 * widget's own colours. SharedGc first draws five widgets off screen, each with a fresh GC, then
 * redraws them through one GC in every order and expects the same picture. The other tests paint a
 * single entry or graph into the fixture's window and ask the widget's layout functions where to
 * probe. Each test calls use_look before it makes its widgets.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "tests/unit/widgets/paint_fixture.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list_view.h"
#include "toolkit/widgets/text_entry.h"

namespace {

// Sums the differences of the three low bytes and ignores the top one: 0x102030 against 0x112233
// gives 1 + 2 + 3 = 6. The channels become int first, because unsigned subtraction would wrap
// below zero.
int distance(uint32_t a, uint32_t b) {
  auto channel = [](uint32_t p, int shift) { return int((p >> shift) & 0xff); };
  return std::abs(channel(a, 16) - channel(b, 16)) + std::abs(channel(a, 8) - channel(b, 8)) +
         std::abs(channel(a, 0) - channel(b, 0));
}

// ---- One shared GC, widgets painted in every order ----

struct Painting {
  const char* name;
  WidgetCommon* common;
  std::function<void()> paint;
};

class SharedGc : public PaintTest, public ::testing::WithParamInterface<bool> {
 protected:
  static constexpr int width = 900;
  static constexpr int height = 340;

  void TearDown() override {
    if (pixmap) XFreePixmap(display, pixmap);
    PaintTest::TearDown();
  }

  // Uses a GC of its own, so that clearing neither resets the foreground of the GC under test nor
  // is cut short by a clip left in it.
  void clear() {
    XSetForeground(display, clear_gc, WhitePixel(display, screen));
    XFillRectangle(display, pixmap, clear_gc, 0, 0, width, height);
  }

  Pixmap pixmap = 0;
  GC clear_gc = nullptr;
};

// Each widget relies on line widths, line styles and a clip of its own; whatever one
// leaves in the shared GC must not change how the next one looks. The widgets stand far
// enough apart that no shadow of one reaches another.
TEST_P(SharedGc, EveryOrderPaintsWhatEachWidgetPaintsWithAGcOfItsOwn) {
  use_look(true, GetParam());
  pixmap = XCreatePixmap(display, window, width, height, DefaultDepth(display, screen));
  clear_gc = XCreateGC(display, pixmap, 0, nullptr);

  Label label = make(make_label, 20, 20, 200, 26);
  set_text(label, "Interval(s):");
  Button button = make(make_button, 300, 20, 180, 34);
  button.common.text = "Sample now";
  button.common.focused = 1;
  TextEntry entry = make(make_text_entry, 560, 20, 120, 34);
  set_text(entry, "12345");
  entry.common.focused = 1;
  entry.anchor = 1;  // a selection, the text, the caret
  Graph graph = make(make_graph, 20, 110, 500, 175);
  graph.series.clear();
  add_series(graph, "cpu", {200, 60, 60}, {40, 44, 43, 47, 45});
  add_series(graph, "gpu", {60, 60, 200}, {50, 49, 52, 51, 55});
  graph.view_start = 0.6;  // the first point lies left of the plot: clipped
  graph.view_count = 3;
  graph.hovering = 1;  // a dashed crosshair and the read-out
  graph.hover_x = 300;
  graph.hover_y = 180;
  ListView list = make(make_list_view, 560, 110, 320, 195);
  list.common.focused = 1;
  list.selected = 1;

  std::vector<Painting> widgets = {
      {"label", &label.common, [&] { paint(label); }},
      {"button", &button.common, [&] { paint(button); }},
      {"entry", &entry.common, [&] { paint(entry); }},
      {"graph", &graph.common, [&] { paint(graph); }},
      {"list", &list.common, [&] { paint(list); }},
  };
  for (Painting& w : widgets) w.common->window = pixmap;

  clear();
  for (Painting& w : widgets) {
    // A fresh GC holds the X defaults, so nothing carries over from the widget before. Freeing it
    // leaves a stale handle in common->gc; no widget may paint until the shared GC replaces it
    // below.
    GC own = XCreateGC(display, pixmap, 0, nullptr);
    w.common->gc = own;
    w.paint();
    XFreeGC(display, own);
  }
  const std::vector<uint32_t> expected = read_pixels(display, pixmap, width, height);
  ASSERT_FALSE(expected.empty());

  // One GC serves all the orders, so what the last widget of one order leaves behind also reaches
  // the first widget of the next.
  GC shared = XCreateGC(display, pixmap, 0, nullptr);
  for (Painting& w : widgets) w.common->gc = shared;
  std::vector<int> order(widgets.size());
  // next_permutation visits every order only when it starts from the sorted one.
  std::iota(order.begin(), order.end(), 0);
  int orders = 0;
  do {
    clear();
    for (int i : order) widgets[i].paint();
    std::vector<uint32_t> got = read_pixels(display, pixmap, width, height);
    auto at = std::mismatch(expected.begin(), expected.end(), got.begin()).first;
    if (at != expected.end()) {
      std::ostringstream names;
      for (int i : order) names << widgets[i].name << " ";
      // Pixels lie row by row: index 1805 in a picture 900 wide is x = 5, y = 2.
      long index = at - expected.begin();
      ADD_FAILURE() << "painted in the order " << names.str() << "the pixel at ("
                    << index % width << ", " << index / width << ") differs";
      break;
    }
    ++orders;
  } while (std::next_permutation(order.begin(), order.end()));
  // 5! = 120; a sixth widget would make it 720. A mismatch leaves the loop before its order is
  // counted, so this check then fails as well.
  EXPECT_EQ(orders, 120);
  XFreeGC(display, shared);
  XFreeGC(display, clear_gc);
  EXPECT_EQ(x_errors, 0);
}

INSTANTIATE_TEST_SUITE_P(Rounding, SharedGc, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "On" : "Off");
                         });

// ---- The entry's focus ring ----

TEST_F(PaintTest, CaretIsOnePixelWideAfterTheTwoPixelFocusRing) {
  for (bool rounded : {false, true}) {
    SCOPED_TRACE(rounded ? "rounded" : "square");
    use_look(true, rounded);
    TextEntry entry = make(make_text_entry, 40, 40, 120, 34);
    set_text(entry, "12");
    entry.common.focused = 1;
    paint(entry);
    TextMetrics m = widget_metrics(entry.common);
    // The caret stands after the width of the text before it, shifted left by the scroll. Both
    // neighbours are probed too, since a line width of 2 left over from the ring would widen it.
    int x = entry_origin(entry, m) + prefix_width(entry, entry.caret, m) - entry.scroll_x;
    int y = entry.common.top + 7;  // above the glyphs
    uint32_t caret = pixel(entry.caret_rgb);
    EXPECT_EQ(pixel_at(x, y), caret);
    EXPECT_NE(pixel_at(x - 1, y), caret) << "a wide caret cuts into the glyph before it";
    EXPECT_NE(pixel_at(x + 1, y), caret);
  }
}

// Walking into each corner along its rows, the ring gives way to the face itself: no
// pixel of the fill's own corner shows between the ring and the face.
TEST_F(PaintTest, FocusRingFollowsTheCornersOfTheSmoothFill) {
  struct Size {
    int width, height;
  };
  // The Count entry's size, wider ones, an odd width and an odd height.
  for (Size size : {Size{55, 34}, Size{120, 34}, Size{201, 34}, Size{60, 41}}) {
  SCOPED_TRACE(size.width);
  use_look(true, true);
  // The 60 pixel entry follows the 201 pixel one at the same place; without clearing, the remains
  // of the wider one would lie beside it.
  XSetForeground(display, gc, WhitePixel(display, screen));
  XFillRectangle(display, window, gc, 0, 0, 480, 360);
  TextEntry entry = make(make_text_entry, 40, 40, size.width, size.height);
  set_text(entry, "");
  entry.common.focused = 1;
  paint(entry);
  const WidgetCommon& w = entry.common;
  const uint32_t ring = pixel(entry.focus_rgb);
  const int radius = adaptive_radius(box_width(w), box_height(w), 13);
  ASSERT_EQ(radius, 8);
  int rows_checked = 0;
  for (int y = w.top; y <= w.bottom; ++y) {
    // Only the corner rows count: with the top at 40 and a radius of 8, rows 40 to 48 are walked,
    // then as many at the bottom.
    if (y > w.top + radius && y < w.bottom - radius) continue;
    const uint32_t face = pixel_at((w.left + w.right) / 2, y);
    if (face == ring) continue;  // the ring's straight top or bottom
    for (int step : {1, -1}) {
      int x = step == 1 ? w.left - 2 : w.right + 2;
      int end = step == 1 ? w.left + radius + 2 : w.right - radius - 2;
      bool seen_ring = false;
      for (; x != end; x += step) {
        bool on_ring = pixel_at(x, y) == ring;
        if (on_ring) seen_ring = true;
        // x stays on the first pixel past the ring, which is the one compared with the face below.
        if (seen_ring && !on_ring) break;
      }
      if (!seen_ring) continue;
      ++rows_checked;
      EXPECT_LE(distance(pixel_at(x, y), face), 12)
          << "at (" << x << ", " << y << "): " << std::hex << pixel_at(x, y) << " next to the ring";
    }
  }
  // Two sides, two corners on each and at least six rows per corner make 24, so the test cannot
  // pass by skipping its rows.
  EXPECT_GE(rows_checked, 2 * 2 * (radius - 2));
 }
}

// ---- The chart ----

TEST_F(PaintTest, SeriesStayInsideThePlotWhateverTheViewStart) {
  use_look(false, false);
  for (double start : {0.0, 0.6, 1.4}) {
    SCOPED_TRACE(start);
    XSetForeground(display, gc, WhitePixel(display, screen));
    XFillRectangle(display, window, gc, 0, 0, 480, 360);
    Graph graph = make(make_graph, 10, 10, 460, 175);
    graph.series.clear();
    Rgb colour{200, 60, 60};
    add_series(graph, "t", colour, {10, 90, 10, 90, 10, 90});
    graph.x_labels = {"a", "b", "c", "d", "e", "f"};
    // With the scale fixed at 0 to 100 no value leaves the plot at the top or bottom; only the
    // left and right ends of the lines need clipping.
    graph.auto_y = 0;
    graph.y_min = 0;
    graph.y_max = 100;
    graph.view_start = start;
    graph.view_count = 4;
    paint(graph);
    GraphFrame frame = layout_graph(graph, widget_metrics(graph.common));
    const PlotBox& plot = frame.plot;
    uint32_t line = pixel(colour);
    int inside = pixels_of(line, plot.left, plot.top, plot.width + 1, plot.height + 1);
    int everywhere = pixels_of(line, 0, 0, 480, 360);
    // Without this, a graph that drew no line at all would pass, with 0 equal to 0.
    EXPECT_GT(inside, 0);
    // The legend's swatch is the one place outside the lines that shows the colour.
    int swatch = pixels_of(line, plot.left + 8, graph.common.top + 17, 19, 2);
    EXPECT_EQ(everywhere, inside) << "series drawn over the tick labels or the margins";
    EXPECT_GT(swatch, 0);
  }
}

TEST_F(PaintTest, LegendTextsSitOnAPanelThatNoSeriesCrosses) {
  use_look(true, false);
  Graph graph = make(make_graph, 10, 10, 460, 175);
  graph.series.clear();
  Rgb colour{200, 60, 60};
  // Flat at the height of the first legend entry's text.
  graph.auto_y = 0;
  graph.y_min = 0;
  graph.y_max = 100;
  // The frame is needed before the series exists, because the value that puts the line at text_y
  // is derived from it.
  GraphFrame frame = layout_graph(graph, widget_metrics(graph.common));
  int text_y = graph.common.top + 22 - 5;
  // Turns a pixel row back into a value: text_y is 10 + 22 - 5 = 27, so an axis at 147 and a plot
  // height of 150 would give 80.
  double v = 100.0 * (frame.plot.axis_y - text_y) / frame.plot.height;
  add_series(graph, "a long zone name", colour, {v, v, v, v});
  paint(graph);
  LegendLayout legend = legend_layout(graph, layout_graph(graph, widget_metrics(graph.common)),
                                      widget_metrics(graph.common));
  ASSERT_EQ(legend.entries.size(), 1u);
  uint32_t line = pixel(colour);
  // Starts right of the swatch, which shows the series colour as well.
  int text_left = frame.plot.left + 32;
  EXPECT_EQ(pixels_of(line, text_left, legend.top, legend.right - text_left,
                      legend.bottom - legend.top),
            0);
  // The same line must show beyond the panel; otherwise the zero above could just mean that it ran
  // at another height.
  EXPECT_GT(pixels_of(line, legend.right + 2, text_y - 2, 40, 5), 0)
      << "the line runs on right of the panel";
  EXPECT_EQ(pixel_at(legend.left, legend.top + 5), pixel(graph.grid_rgb)) << "the frame";
  EXPECT_EQ(x_errors, 0);
}

}  // namespace
