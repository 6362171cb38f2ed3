// A dense line's envelope, lines broken by missing points and the x labels from a
// function, as painted on the private server.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <limits>
#include <string>
#include <vector>

#include "tests/unit/widgets/paint_fixture.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/rolling_series.h"

namespace {

class DenseGraphPaint : public PaintTest {
 protected:
  // A 460 x 200 chart at (10, 10) over the white window, the y range fixed at 0 .. 100.
  Graph chart() {
    clear_to_white();
    Graph graph = make(make_graph, 10, 10, 460, 200);
    graph.series.clear();
    graph.x_labels.clear();
    graph.auto_y = 0;
    graph.y_min = 0;
    graph.y_max = 100;
    return graph;
  }

  // The rows of column x that show `colour`, top to bottom, inside the plot.
  std::vector<int> rows_of(uint32_t colour, int x, const PlotBox& plot) {
    std::vector<int> rows;
    for (int y = plot.top + 1; y < plot.axis_y; ++y)
      if (pixel_at(x, y) == colour) rows.push_back(y);
    return rows;
  }
};

// Flat at 40 but for one point at 90: the spike's column shows the whole span between the
// two, its neighbours only the flat line, two pixels thick as a drawn line is.
TEST_F(DenseGraphPaint, TheEnvelopeShowsASpikeInsideAColumn) {
  use_look(false, false);
  Graph graph = chart();
  RollingSeries ring(20000);
  for (int n = 0; n < 20000; ++n) ring.append(n == 10007 ? 90 : 40);
  const Rgb colour{200, 60, 60};
  add_rolling_series(graph, "ring", colour, &ring);
  paint(graph);
  const GraphFrame frame = layout_graph(graph, widget_metrics(graph.common));
  ASSERT_TRUE(dense_view(frame));
  const PlotBox& plot = frame.plot;
  const int spike_x = x_of(graph, plot, frame.ppp, 10007);
  const int y40 = y_of(plot, frame.range, 40);
  const int y90 = y_of(plot, frame.range, 90);

  std::vector<int> spike;
  for (int y = y90 - 1; y <= y40; ++y) spike.push_back(y);
  EXPECT_EQ(rows_of(pixel(colour), spike_x, plot), spike) << "column " << spike_x;
  EXPECT_EQ(rows_of(pixel(colour), spike_x - 1, plot), spike) << "its stroke is two wide";
  EXPECT_EQ(rows_of(pixel(colour), spike_x - 10, plot), (std::vector<int>{y40 - 1, y40}));
  EXPECT_EQ(rows_of(pixel(colour), spike_x + 10, plot), (std::vector<int>{y40 - 1, y40}));
  EXPECT_EQ(x_errors, 0);
}

// Whether drawn as lines (ten points) or as an envelope (twenty thousand), a stretch of
// missing points leaves a gap in the line and draws nowhere else.
TEST_F(DenseGraphPaint, MissingPointsLeaveAGap) {
  use_look(false, false);
  const double missing = std::numeric_limits<double>::quiet_NaN();
  for (int points : {10, 20000}) {
    SCOPED_TRACE(points);
    Graph graph = chart();
    RollingSeries ring(points);
    const int gap_first = points / 2, gap_end = points / 2 + points / 10;
    for (int n = 0; n < points; ++n) ring.append(n >= gap_first && n < gap_end ? missing : 50);
    const Rgb colour{200, 60, 60};
    add_rolling_series(graph, "ring", colour, &ring);
    paint(graph);
    const GraphFrame frame = layout_graph(graph, widget_metrics(graph.common));
    const PlotBox& plot = frame.plot;
    const int before = x_of(graph, plot, frame.ppp, gap_first - 1);
    const int after = x_of(graph, plot, frame.ppp, gap_end);
    const int y50 = y_of(plot, frame.range, 50);
    EXPECT_EQ(rows_of(pixel(colour), before - 10, plot), (std::vector<int>{y50 - 1, y50}));
    EXPECT_TRUE(rows_of(pixel(colour), (before + after) / 2, plot).empty()) << "the gap";
    EXPECT_EQ(pixels_of(pixel(colour), before + 2, plot.top, after - before - 3, plot.height), 0);
    EXPECT_EQ(rows_of(pixel(colour), after + 10, plot), (std::vector<int>{y50 - 1, y50}));
  }
  EXPECT_EQ(x_errors, 0);
}

// The function is asked for the labels under the axis and, once the pointer is over a
// point, for that point's: never for the thousands of points that get none.
TEST_F(DenseGraphPaint, TheLabelFunctionIsAskedOnlyForTheLabelsDrawn) {
  use_look(true, false);
  Graph graph = chart();
  RollingSeries ring(5000);
  for (int n = 0; n < 5000; ++n) ring.append(n % 50);
  add_rolling_series(graph, "ring", {60, 60, 200}, &ring);
  std::vector<int> asked;
  graph.x_label_of = [&asked](int i) {
    asked.push_back(i);
    return std::to_string(i);
  };
  paint(graph);
  const GraphFrame frame = graph.picture.layout;
  const std::vector<int> drawn = x_label_indices(graph, frame);
  ASSERT_GE(drawn.size(), 2u);
  EXPECT_EQ(asked, drawn);

  asked.clear();
  on_motion(graph, frame.plot.left + 120, frame.plot.top + 40);
  const int hovered = hovered_index(graph, frame);
  EXPECT_EQ(asked, (std::vector<int>{hovered})) << "the read-out's label";
  asked.clear();
  on_motion(graph, frame.plot.left + 120, frame.plot.top + 60);
  EXPECT_TRUE(asked.empty()) << "the same point: its read-out is kept";
  EXPECT_EQ(x_errors, 0);
}

}  // namespace
