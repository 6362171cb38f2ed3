// A hover paints only the crosshair's and read-out's strips over the picture the graph's
// last paint left; after every step the window must look exactly as a paint of the whole
// graph in the same state does, and a step that changes nothing sends nothing.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "tests/unit/widgets/paint_fixture.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/rolling_series.h"

namespace {

struct LookCase {
  const char* name;
  bool themed, rounded;
};

class GraphHover : public PaintTest, public ::testing::WithParamInterface<LookCase> {
 protected:
  static constexpr int width = 480, height = 300;

  // A copy of the graph painted whole over the window's white background.
  std::vector<uint32_t> full_paint_of(const Graph& graph) {
    Pixmap pixmap = XCreatePixmap(display, window, width, height,
                                  unsigned(DefaultDepth(display, screen)));
    XSetForeground(display, gc, WhitePixel(display, screen));
    XFillRectangle(display, pixmap, gc, 0, 0, width, height);
    Graph copy = graph;
    paint(copy, pixmap);
    std::vector<uint32_t> pixels = read_pixels(display, pixmap, width, height);
    XFreePixmap(display, copy.picture.pixmap);
    XFreePixmap(display, pixmap);
    return pixels;
  }

  // Pixels of the window that differ from a full paint.
  int differing(const Graph& graph) {
    const std::vector<uint32_t> want = full_paint_of(graph);
    const std::vector<uint32_t> got = read_pixels(display, window, width, height);
    if (got.size() != want.size()) return -1;
    int count = 0;
    for (std::size_t i = 0; i < got.size(); ++i) count += got[i] != want[i];
    return count;
  }

  unsigned long requests_for(const std::function<void()>& step) {
    XSync(display, False);
    const unsigned long before = XNextRequest(display);
    step();
    return XNextRequest(display) - before;
  }
};

TEST_P(GraphHover, EveryStepLooksAsAFullPaint) {
  use_look(GetParam().themed, GetParam().rounded);
  Graph graph = make(make_graph, 20, 30, 440, 220);
  // Hovering a graph that was never painted draws nothing: there is no picture yet.
  EXPECT_EQ(requests_for([&] { on_motion(graph, 200, 120); }), 0u);
  paint(graph);
  const GraphFrame frame = graph.picture.layout;
  const PlotBox& plot = frame.plot;
  const struct {
    int x, y;
    const char* where;
  } moves[] = {
      {plot.left + 40, plot.top + 30, "over the plot"},
      {plot.left + 43, plot.top + 90, "the same point, lower"},
      {plot.right - 3, plot.axis_y - 2, "the read-out pushed back from the right end"},
      {plot.left - 10, plot.top + 40, "the margin: no crosshair"},
      {plot.left, plot.top, "the plot's top left corner"},
  };
  for (const auto& move : moves) {
    SCOPED_TRACE(move.where);
    on_motion(graph, move.x, move.y);
    EXPECT_EQ(differing(graph), 0);
  }
  EXPECT_EQ(requests_for([&] { on_motion(graph, plot.left, plot.top); }), 0u)
      << "the crosshair is where it is drawn";

  EXPECT_TRUE(on_leave(graph));
  EXPECT_EQ(differing(graph), 0) << "left the window";
  EXPECT_EQ(requests_for([&] { on_leave(graph); }), 0u);
  on_motion(graph, plot.left + 100, plot.top + 50);
  EXPECT_EQ(differing(graph), 0) << "back over the plot";

  // New data under the same point: the owner paints (over the bare background, as a frame
  // does), and the read-out shows the new value when the pointer moves within that point.
  for (GraphSeries& series : graph.series) {
    for (double& v : series.values) v += 3;
    for (Candle& c : series.candles) c = {c.open + 3, c.high + 3, c.low + 3, c.close + 3};
  }
  XClearWindow(display, window);
  paint(graph);
  on_motion(graph, plot.left + 101, plot.top + 60);
  EXPECT_EQ(differing(graph), 0) << "after new data";
}

// The same over rolling series of many points a pixel, through zoom, pan and new readings,
// zooming in until the points are drawn as lines again.
TEST_P(GraphHover, DenseSeriesThroughZoomPanAndNewReadings) {
  use_look(GetParam().themed, GetParam().rounded);
  Graph graph = make(make_graph, 20, 30, 440, 220);
  graph.series.clear();
  std::vector<RollingSeries> rings(3, RollingSeries(30000));
  for (int n = 0; n < 40000; ++n) {
    for (size_t k = 0; k < rings.size(); ++k) rings[k].append(40 + 10 * k + (n * (k + 3)) % 17);
  }
  const Rgb colours[] = {{200, 60, 60}, {60, 160, 60}, {60, 60, 200}};
  for (size_t k = 0; k < rings.size(); ++k) {
    add_rolling_series(graph, "ring" + std::to_string(k), colours[k], &rings[k]);
    // Each line's own limit, drawn while the pointer is on it: the strips under it must
    // be put back as the pointer moves to another line.
    graph.series.back().marks = {{48.0 + 10 * double(k), {230, 150, 0}}};
  }
  graph.x_label_of = [&](int i) { return std::to_string(rings[0].first_number() + i); };
  auto repaint = [&] {
    XClearWindow(display, window);
    paint(graph);
  };
  repaint();
  const PlotBox plot = graph.picture.layout.plot;
  auto hover_here = [&](int x, int y, const char* where) {
    SCOPED_TRACE(where);
    on_motion(graph, x, y);
    EXPECT_EQ(differing(graph), 0);
  };
  hover_here(plot.left + 50, plot.top + 40, "over the envelope");
  hover_here(plot.right - 5, plot.top + 80, "near the newest points");

  for (int step = 0; step < 22; ++step) {
    on_press(graph, plot.left + plot.width / 3, plot.top + 20, 4);
    repaint();
    hover_here(plot.left + 60 + step, plot.top + 30, "zoomed in");
  }
  ASSERT_LT(graph.view_count, plot.width) << "zoomed in until the points are lines again";
  on_press(graph, plot.left + 100, plot.top + 50, 1);
  on_motion(graph, plot.left + 60, plot.top + 50);
  on_release(graph, 1);
  repaint();
  hover_here(plot.left + 61, plot.top + 52, "after a pan");
  for (int step = 0; step < 12; ++step) on_press(graph, plot.left + 10, plot.top + 20, 5);
  ASSERT_GT(visible_count(graph), plot.width) << "dense again";
  for (RollingSeries& ring : rings) ring.append(95);
  repaint();
  hover_here(plot.right - 1, plot.top + 10, "zoomed out again, after a new reading");
}

const LookCase looks[] = {
    {"plain", false, false},
    {"themed", true, false},
    {"themed_rounded", true, true},
};
INSTANTIATE_TEST_SUITE_P(Looks, GraphHover, testing::ValuesIn(looks),
                         [](const testing::TestParamInfo<LookCase>& info) { return std::string(info.param.name); });

}  // namespace

namespace {

TEST(GraphMarks, ThoseOfTheLineNearestThePointerInsideThePlot) {
  Graph graph;
  graph.series = {
      {.name = "a", .values = {10, 10, 10}, .marks = {{15, {1, 0, 0}}}},
      {.name = "b", .values = {20, 20, 20}, .marks = {{25, {2, 0, 0}}, {99, {3, 0, 0}}}},
      {.name = "gap", .values = {14, NAN, 14}, .marks = {{30, {4, 0, 0}}}},
      {.name = "bars", .kind = SeriesKind::ohlc_bars, .candles = {{}, {16, 16, 16, 16}, {}},
       .marks = {{31, {5, 0, 0}}}},
  };
  GraphFrame frame;
  frame.plot = {0, 0, 90, 100, 90, 100};
  frame.range = {0, 50};
  frame.ppp = 30;
  graph.hovering = 1;
  graph.hover_x = 45;  // point 1
  struct Case {
    int y;  // the value there: 50 - y / 2
    int series;
    std::vector<HoverMark> marks;
  } cases[] = {
      {72, 0, {{y_of(frame.plot, frame.range, 15), {1, 0, 0}}}},  // 14: a, the gap and the bars aside
      {60, 1, {{y_of(frame.plot, frame.range, 25), {2, 0, 0}}}},  // 20: b, its mark above the range left out
      {0, 1, {{y_of(frame.plot, frame.range, 25), {2, 0, 0}}}},
  };
  for (const Case& c : cases) {
    graph.hover_y = c.y;
    EXPECT_EQ(hovered_series(graph, frame), c.series) << c.y;
    EXPECT_EQ(hover_marks(graph, frame), c.marks) << c.y;
  }
  graph.hover_x = 85;  // point 2, where the gap's line has a value again
  graph.hover_y = 70;  // 15
  EXPECT_EQ(hovered_series(graph, frame), 2);
  graph.series.resize(2);
  graph.hover_x = 120;  // past the last point
  EXPECT_EQ(hovered_series(graph, frame), -1);
  EXPECT_TRUE(hover_marks(graph, frame).empty());
}

}  // namespace
