// Views with more points than the plot has pixel columns: each column shows the lowest and
// highest of its points, whether the line's points are a vector or a rolling series.
#include <gtest/gtest.h>

#include <limits>
#include <map>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "tests/unit/widgets/widget_test_support.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/rolling_series.h"

// GoogleTest finds PrintTo through the namespace of the argument's type, so this stands outside
// the unnamed namespace below. The closing parenthesis shows that x1 and y1 are exclusive.
void PrintTo(const PixelRect& r, std::ostream* out) {
  *out << "[" << r.x0 << ", " << r.y0 << " .. " << r.x1 << ", " << r.y1 << ")";
}

namespace {

const double missing = std::numeric_limits<double>::quiet_NaN();

// 864 x 175 at the origin: the plot is 800 pixels wide from x = 56.
Graph chart_of(std::vector<double> values) {
  Graph g = make_graph(nullptr, 0, 0, nullptr, nullptr, 0, 0, 864, 175);
  // Drops whatever make_graph put in, so that the given values are series 0 and they alone decide
  // how many points there are.
  g.series.clear();
  g.x_labels.clear();
  add_series(g, "t", {200, 60, 60}, std::move(values));
  // With a fixed range the pixel rows do not depend on the values; an automatic one would move
  // with each spike.
  g.auto_y = 0;
  g.y_min = 0;
  g.y_max = 100;
  return g;
}

// Lays the graph out anew on each call, with fixed metrics in place of a font's. A frame that a
// test has kept does not follow later changes to the view or the points.
GraphFrame frame_of(Graph& g) { return layout_graph(g, fallback_metrics()); }

std::vector<EnvelopeColumn> envelope_of(Graph& g, size_t series = 0) {
  // plot_columns splits the visible indices among the pixel columns, and line_envelope then finds
  // one series' extremes in each. The columns come from the graph, so its series share them.
  return line_envelope(g.series[series], plot_columns(g, frame_of(g)));
}

// What the envelope must be: every visible point put in the column of its X(i).
std::map<int, MinMax> columns_by_scan(Graph& g, const std::vector<double>& values) {
  const GraphFrame frame = frame_of(g);
  const IndexRange visible = visible_indices(g);
  // Indexing creates a column's entry before the value is added, so a column whose points are all
  // missing is still counted, as the envelope has to count it.
  std::map<int, MinMax> columns;
  // The range is half open, and the clamps keep the scan within the values whatever range the view
  // gives.
  for (int i = std::max(visible.first, 0); i < std::min<int>(visible.end, values.size()); ++i)
    columns[x_of(g, frame.plot, frame.ppp, i)].add(values[size_t(i)]);
  return columns;
}

// With 1600 points on 800 pixels column c holds the points 2c and 2c + 1. So 501 raises the
// maximum of column 250 and 502 lowers the minimum of column 251, while 249 and 252 stay flat.
TEST(GraphEnvelope, EachColumnSpansItsPoints) {
  struct Expect {
    int column;  // from the plot's left
    double min, max;
  };
  struct Case {
    const char* name;
    int points;
    double view_start, view_count;
    std::map<int, double> changed;  // index -> value over a flat 40
    int first_column, last_column;
    std::vector<Expect> expect;
  };
  // 1600 points in view: two a column. 1200: one and two in turn (0 | 1 2 | 3 | 4 5 ...).
  const Case cases[] = {
      {"flat data", 1600, 0, 0, {}, 0, 800 - 1, {{0, 40, 40}, {400, 40, 40}, {799, 40, 40}}},
      {"a spike inside a column shows, its neighbours do not",
       1600, 0, 0, {{501, 90}, {502, 10}}, 0, 799,
       {{249, 40, 40}, {250, 40, 90}, {251, 10, 40}, {252, 40, 40}}},
      {"columns of one point", 1200, 0, 0, {{0, 70}, {3, 20}, {4, 30}}, 0, 799,
       {{0, 70, 70}, {1, 40, 40}, {2, 20, 20}, {3, 30, 40}}},
      {"the view's edges: only visible points, the last alone in the plot's right column",
       3000, 100.5, 1600, {{99, 95}, {100, 60}, {1700, 5}, {1701, 99}}, 0, 800,
       {{0, 40, 60}, {1, 40, 40}, {799, 40, 40}, {800, 5, 5}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> values(size_t(c.points), 40.0);
    for (const auto& [i, v] : c.changed) values[size_t(i)] = v;
    Graph g = chart_of(values);
    g.view_start = c.view_start;
    g.view_count = c.view_count;
    const GraphFrame frame = frame_of(g);
    ASSERT_TRUE(dense_view(frame));
    const std::vector<EnvelopeColumn> envelope = envelope_of(g);
    ASSERT_FALSE(envelope.empty());
    EXPECT_EQ(envelope.front().x, frame.plot.left + c.first_column);
    EXPECT_EQ(envelope.back().x, frame.plot.left + c.last_column);
    // The plot's right edge may hold a point as well: in the last case point 1700 lies (1700 -
    // 100.5) / 2 = 799.75 pixels in and lands in column 800. Hence the one extra column.
    EXPECT_LE(envelope.size(), size_t(frame.plot.width + 1)) << "no more columns than pixels";
    std::map<int, MinMax> by_x;
    for (const EnvelopeColumn& column : envelope) by_x[column.x] = column.values;
    for (const Expect& e : c.expect) {
      const MinMax& got = by_x[frame.plot.left + e.column];
      EXPECT_EQ(got.min, e.min) << "column " << e.column;
      EXPECT_EQ(got.max, e.max) << "column " << e.column;
    }
  }
}

TEST(GraphEnvelope, RollingAndVectorSeriesMatchAScanOfEveryPoint) {
  std::mt19937 random(7);
  std::uniform_real_distribution<double> reading(20, 90);
  const int capacity = 20000;
  RollingSeries ring(capacity);
  std::vector<double> all;
  for (int n = 0; n < 26000; ++n) {  // past the capacity: the ring has scrolled
    all.push_back(n % 997 == 0 ? missing : reading(random));
    ring.append(all.back());
  }
  // The ring keeps the newest 20000 of 26000 readings, so this copy starts at reading 6000 and an
  // index means the same reading in both series.
  const std::vector<double> kept(all.end() - capacity, all.end());
  struct View {
    double start, count;
  };
  // A count of 0 shows the whole series, here 25 points a column. 801 is just one point more than
  // there are pixels, so the views run from crowded to barely dense, with fractional starts among
  // them.
  const View views[] = {{0, 0}, {0, 5000}, {1234.75, 3000.5}, {19000, 1000}, {3333.3, 801}};
  for (const View& view : views) {
    SCOPED_TRACE(::testing::Message() << "view " << view.start << " + " << view.count);
    Graph g = chart_of(kept);
    add_rolling_series(g, "ring", {60, 60, 200}, &ring);
    g.view_start = view.start;
    g.view_count = view.count;
    // One scan serves both series, since they hold the same readings.
    std::map<int, MinMax> want = columns_by_scan(g, kept);
    for (size_t s = 0; s < 2; ++s) {
      const std::vector<EnvelopeColumn> envelope = envelope_of(g, s);
      // The sizes are compared first because the loop walks only the envelope and would not notice
      // a column it lacks.
      ASSERT_EQ(envelope.size(), want.size()) << "series " << s;
      for (const EnvelopeColumn& column : envelope) {
        const MinMax& expected = want[column.x];
        ASSERT_EQ(column.values.empty(), expected.empty()) << column.x;
        if (expected.empty()) continue;
        ASSERT_EQ(column.values.min, expected.min) << "series " << s << " x " << column.x;
        ASSERT_EQ(column.values.max, expected.max) << "series " << s << " x " << column.x;
      }
    }
  }
}

TEST(GraphEnvelope, AShorterLineEndsWhereItsPointsDo) {
  Graph g = chart_of(std::vector<double>(4000, 50.0));
  add_series(g, "short", {0, 0, 0}, std::vector<double>(1000, 60.0));
  const GraphFrame frame = frame_of(g);  // 5 points a column
  const std::vector<EnvelopeColumn> envelope = envelope_of(g, 1);
  // The longer line sets the view: 4000 points on 800 pixels are 5 a column, so 1000 points fill
  // 200 columns. No empty columns follow for the rest of the plot.
  ASSERT_EQ(envelope.size(), 200u);
  EXPECT_EQ(envelope.back().x, frame.plot.left + 199);
}

TEST(GraphEnvelope, StrokesJoinNeighboursAndBreakAtGaps) {
  Graph g = chart_of({});
  g.common.bottom = 132;  // the plot 100 high from y = 6: Y(v) = 106 - v
  const GraphFrame frame = frame_of(g);
  ASSERT_EQ(frame.plot.height, 100);
  auto column = [](int x, double lo, double hi) {
    MinMax m;
    m.add(lo);
    m.add(hi);
    return EnvelopeColumn{x, m};
  };
  // A stroke starts one pixel left of its column and one row above its highest point, and its ends
  // are exclusive. For the values 40 to 60 at x = 60, Y runs from 46 to 66 and the stroke covers
  // 59..61 by 45..67.
  struct Case {
    const char* name;
    std::vector<EnvelopeColumn> envelope;
    std::vector<PixelRect> strokes;
  };
  const Case cases[] = {
      {"flat: two rows, as a line two pixels wide",
       {column(60, 50, 50), column(61, 50, 50)},
       {{59, 55, 61, 57}, {60, 55, 62, 57}}},
      {"each column from its lowest to its highest point",
       {column(60, 40, 60)}, {{59, 45, 61, 67}}},
      {"a jump up: the later column reaches down to the earlier one",
       {column(60, 10, 20), column(61, 70, 80)},
       {{59, 85, 61, 97}, {60, 25, 62, 87}}},
      {"a jump down: the later column reaches up to the earlier one",
       {column(60, 70, 80), column(61, 10, 20)},
       {{59, 25, 61, 37}, {60, 35, 62, 97}}},
      {"a gap breaks the join",
       {column(60, 70, 80), EnvelopeColumn{61, MinMax{}}, column(62, 10, 20)},
       {{59, 25, 61, 37}, {61, 85, 63, 97}}},
  };
  // A join reaches only to the near end of the earlier column. In the jump up from 10..20 to
  // 70..80 the later stroke begins at Y(80) - 1 = 25 and goes down to Y(20) + 1 = 87. After a gap
  // the next column keeps to its own span.
  for (const Case& c : cases) {
    EXPECT_EQ(envelope_strokes(frame, c.envelope), c.strokes) << c.name;
  }
}

TEST(GraphEnvelope, OnlyDenseViewsHaveColumns) {
  Graph g = chart_of(std::vector<double>(800, 1.0));  // one point a pixel
  EXPECT_FALSE(dense_view(frame_of(g)));
  // A view that is not dense gets no columns, as its line is drawn from point to point.
  EXPECT_TRUE(plot_columns(g, frame_of(g)).empty());
  g.series[0].values.push_back(1.0);
  EXPECT_TRUE(dense_view(frame_of(g)));
  EXPECT_EQ(plot_columns(g, frame_of(g)).size(), 800u) << "801 points in 800 columns";
}

// [SECTION] Zoom, pan and hover over a rolling series

struct DenseChart {
  // Declared before the graph, which keeps a pointer to it, and therefore destroyed after it.
  RollingSeries ring{50000};
  Graph graph = chart_of({});

  DenseChart() {
    graph.series.clear();
    // The ring drops the first 10000 readings, so index i is reading 10000 + i. Its value is i %
    // 100, and the newest reading, 59999, is 99.
    for (int n = 0; n < 60000; ++n) ring.append(n % 100);
    add_rolling_series(graph, "ring", {60, 60, 200}, &ring);
    // The captured this and the series' pointer both refer to this very object. A DenseChart has
    // to stay where it was built, since a copy's graph would go on reading the first one's ring.
    graph.x_label_of = [this](int i) { return "#" + std::to_string(ring.first_number() + i); };
  }
};

TEST(GraphRollingSeries, ZoomPanAndHoverSeeItsPoints) {
  DenseChart chart;
  Graph& g = chart.graph;
  EXPECT_EQ(longest_series(g), 50000);
  EXPECT_EQ(legend_text(g.series[0]), "ring 99");
  const YRange auto_range = [&] {
    // Works on a copy, so that g keeps its fixed range for the steps below.
    Graph automatic = g;
    automatic.auto_y = 1;
    return y_range(automatic);
  }();
  // The automatic range adds 6 percent of the span at each end: 99 x 0.06 = 5.94.
  EXPECT_NEAR(auto_range.lo, 0 - 99 * 0.06, 1e-6);
  EXPECT_NEAR(auto_range.hi, 99 + 99 * 0.06, 1e-6);

  // The wheel at a quarter of the plot keeps the point under the pointer there.
  const PlotBox plot = frame_of(g).plot;
  ASSERT_TRUE(on_press(g, plot.left + plot.width / 4, 50, 4));
  // A turn of the wheel, which X reports as button 4, leaves 0.8 of the points. The pointer is
  // over 50000 / 4 = 12500, which has to stay a quarter into the new view, so that starts at 12500
  // - 40000 / 4 = 2500.
  EXPECT_DOUBLE_EQ(g.view_count, 40000);
  EXPECT_DOUBLE_EQ(g.view_start, 12500 - 10000);

  // A drag of 80 pixels at 50 points a pixel pans by 4000 points.
  ASSERT_TRUE(on_press(g, 500, 50, 1));
  // Moving the pointer left brings later points into view, so the start grows.
  on_motion(g, 420, 50);
  on_release(g, 1);
  EXPECT_DOUBLE_EQ(g.view_start, 2500 + 4000);

  // The read-out names the point under the pointer, its label from the function.
  const GraphFrame frame = frame_of(g);
  g.hovering = 1;
  g.hover_x = frame.plot.left + 100;  // 100 pixels of 50 points from the view's start
  g.hover_y = frame.plot.top;
  const int n = hovered_index(g, frame);
  EXPECT_EQ(n, 6500 + 5000);
  // n is 11500, so the label is "#21500" and the value 21500 % 100 = 0.
  EXPECT_EQ(readout_sample(g, n).label, "#" + std::to_string(10000 + n));
  EXPECT_EQ(readout_sample(g, n).values, "  ring " + format_value((10000 + n) % 100));

  // A reading arrives: the same index is now a newer point.
  chart.ring.append(42);
  // The ring is full, so the append has dropped its oldest reading and first_number has gone from
  // 10000 to 10001.
  EXPECT_EQ(readout_sample(g, n).label, "#" + std::to_string(10001 + n));
  EXPECT_EQ(legend_text(g.series[0]), "ring 42");
}

TEST(GraphRollingSeries, AMissingReadingHasNoValueInTheLegendOrTheReadout) {
  DenseChart chart;
  Graph& g = chart.graph;
  chart.ring.append(missing);
  // The legend shows the newest reading only: when that is missing the name stands alone, without
  // falling back to the 99 before it.
  EXPECT_EQ(legend_text(g.series[0]), "ring");
  const int newest = chart.ring.size() - 1;
  EXPECT_EQ(readout_sample(g, newest).values, "");
  EXPECT_EQ(readout_sample(g, newest - 1).values, "  ring 99");
}

TEST(GraphXLabels, AFunctionLabelsEveryPointWithinTheSeries) {
  DenseChart chart;
  Graph& g = chart.graph;
  const GraphFrame frame = frame_of(g);
  // 50,000 points on 800 pixels: d = 8, so every 6250th point.
  EXPECT_EQ(x_label_indices(g, frame),
            (std::vector<int>{0, 6250, 12500, 18750, 25000, 31250, 37500, 43750}));
  // The function would answer for any index, so the bounds have to come from the series' length.
  EXPECT_TRUE(has_x_label(g, 49999));
  EXPECT_FALSE(has_x_label(g, 50000));
  EXPECT_FALSE(has_x_label(g, -1));
  EXPECT_EQ(x_label(g, 0), "#10000");
  g.x_labels = {"only", "a", "vector"};
  EXPECT_EQ(x_label(g, 1), "#10001") << "the function wins over the vector";
  g.x_label_of = nullptr;
  // Without the function the vector decides. It has three labels, and of the candidates 0, 6250,
  // 12500 and so on only index 0 is among them.
  EXPECT_EQ(x_label_indices(g, frame), (std::vector<int>{0}));
  EXPECT_EQ(x_label(g, 1), "a");
}

}  // namespace
