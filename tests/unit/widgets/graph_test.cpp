/*
 * Checks the graph's arithmetic and input handling on graphs made with null handles, so nothing
 * here compares pixels. The layout tests set up a graph's series and view, let layout_graph turn
 * them into a frame of plot box, value range and pixels per point, and hand that frame to the
 * functions for labels, legend, read-out and candles. A frame describes the graph at the time of
 * the call, so data, labels and view have to be set before it is made. The zoom, drag and key
 * tests instead read view_start and view_count back from the graph and compare them with what
 * on_view_changed reported.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tests/unit/widgets/widget_test_support.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/keysyms.h"
#include "toolkit/widgets/rolling_series.h"

namespace {

// 864 x 175 at the origin: with the initial left margin of 56 the plot is 800 wide.
Graph demo_graph() { return make_graph(nullptr, 0, 0, nullptr, nullptr, 0, 0, 864, 175); }

// Takes away just the series: the demo's 48 x labels and its margins stay, so a test that cares
// about labels sets or clears them itself.
Graph empty_graph() {
  Graph g = demo_graph();
  g.series.clear();
  return g;
}

// Records what on_view_changed reports, as pairs of start and count. The callback holds this
// object's address, so the recorder must stay in place for as long as an attached graph may call
// it. One recorder can serve several graphs, whose calls then end up in the same list.
struct ViewCalls {
  std::vector<std::pair<double, double>> calls;
  void attach(Graph& g) {
    g.on_view_changed = [this](double s, double c) { calls.emplace_back(s, c); };
  }
};

// Ticks are sums of floating-point steps, so the tests compare their texts, where a tiny error in
// the last bits does not show.
std::vector<std::string> formatted(const std::vector<double>& values) {
  std::vector<std::string> texts;
  for (double v : values) texts.push_back(format_value(v));
  return texts;
}

TEST(GraphDemo, CandlesAndMovingAverageToTheLastDigit) {
  Graph g = demo_graph();
  ASSERT_EQ(g.series.size(), 2u);
  const GraphSeries& demo = g.series[0];
  EXPECT_EQ(demo.name, "DEMO");
  EXPECT_EQ(demo.kind, SeriesKind::candlesticks);
  EXPECT_EQ(demo.color_rgb, (Rgb{60, 60, 60}));
  EXPECT_EQ(demo.up_rgb, (Rgb{0, 150, 0}));
  EXPECT_EQ(demo.down_rgb, (Rgb{200, 30, 30}));
  EXPECT_TRUE(demo.values.empty());
  ASSERT_EQ(demo.candles.size(), 48u);
  EXPECT_EQ(demo.candles[0].open, 100);
  EXPECT_EQ(demo.candles[0].high, 101.14646809289833);
  EXPECT_EQ(demo.candles[0].low, 99.19002655110324);
  EXPECT_EQ(demo.candles[0].close, 100.78068544572282);
  // The second candle opens exactly where the first one closed.
  EXPECT_EQ(demo.candles[1].open, 100.78068544572282);
  EXPECT_EQ(demo.candles[1].close, 99.36770043031098);
  EXPECT_EQ(demo.candles[47].close, 111.46368480483414);

  const GraphSeries& ma = g.series[1];
  EXPECT_EQ(ma.name, "MA(5)");
  EXPECT_EQ(ma.kind, SeriesKind::line);
  EXPECT_EQ(ma.color_rgb, (Rgb{230, 126, 34}));
  ASSERT_EQ(ma.values.size(), 48u);
  // The average starts before five closes exist, over those there are: the first value is the
  // first close itself, the second is (100.7807 + 99.3677) / 2 = 100.0742.
  const double first_five[] = {100.78068544572282, 100.07419293801689, 100.02864996286912,
                               99.92006591998046, 99.72515518662068};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(ma.values[i], first_five[i]) << i;

  // The legend gives a series' last value, for candles the last close: 111.4637 becomes 111.46.
  EXPECT_EQ(legend_text(demo), "DEMO 111.46");
  EXPECT_EQ(legend_text(ma), "MA(5) 112.58");
}

TEST(GraphDemo, XLabelsAreHalfHoursFromNineThirty) {
  Graph g = demo_graph();
  ASSERT_EQ(g.x_labels.size(), 48u);
  EXPECT_EQ(g.x_labels[0], "9:30");
  EXPECT_EQ(g.x_labels[1], "10:00");
  // Label i stands for 9:30 plus i half hours and does not wrap at midnight: 9.5 + 29 / 2 = 24 and
  // 9.5 + 47 / 2 = 33.
  EXPECT_EQ(g.x_labels[29], "24:00");
  EXPECT_EQ(g.x_labels[47], "33:00");
}

TEST(GraphDemo, FieldDefaults) {
  Graph g = demo_graph();
  EXPECT_EQ(g.view_start, 0);
  // A count of 0 shows the whole series, however long it is; the first zoom replaces it with a
  // real number.
  EXPECT_EQ(g.view_count, 0);
  EXPECT_EQ(g.auto_y, 1);
  EXPECT_EQ(g.y_min, 0);
  EXPECT_EQ(g.y_max, 1.0);
  EXPECT_EQ(g.min_left_margin, 56);
  EXPECT_EQ(g.left_margin, 56);
  EXPECT_EQ(g.bottom_margin, 20);
}

TEST(GraphText, FormatValue) {
  struct Case {
    double v;
    const char* text;
  };
  // At most two decimals, without trailing zeros or a bare point, and never in exponent form, even
  // for 1e21. The zeros of a whole number stay, so 10 must not shrink to 1. A negative zero keeps
  // its sign here.
  const Case cases[] = {{3, "3"},         {2.5, "2.5"},      {0.004, "0"},
                        {100.50, "100.5"}, {100.0, "100"},    {-0.00, "-0"},
                        {-1.234, "-1.23"}, {1234.5678, "1234.57"}, {1e21, "1000000000000000000000"},
                        {10, "10"}};
  for (const Case& c : cases) EXPECT_EQ(format_value(c.v), c.text) << c.v;
}

TEST(GraphAxes, TickStepIsOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double lo, hi, step;
  };
  // The pair 0..21 and 0..20.9 sits on either side of a change of step: steps of 2 would put
  // eleven ticks on 0..21, so it gets 5, while the slightly shorter range still gets 2.
  const Case cases[] = {{0, 10, 2},  {0, 1, 0.2}, {0, 30, 5},    {0, 50, 10},
                        {0, 60, 10}, {0, 21, 5},  {0, 20.9, 2},  {16.4, 83.6, 10}};
  for (const Case& c : cases)
    EXPECT_DOUBLE_EQ(tick_step(c.lo, c.hi), c.step) << c.lo << ".." << c.hi;
}

TEST(GraphAxes, FixedRangeTicks) {
  Graph g = empty_graph();
  // With auto_y off the range is y_min to y_max as given, without padding, and a tick may fall on
  // either end.
  g.auto_y = 0;
  g.y_min = 0;
  g.y_max = 10;
  YRange r = y_range(g);
  EXPECT_EQ(r.lo, 0);
  EXPECT_EQ(r.hi, 10);
  EXPECT_EQ(formatted(tick_values(r.lo, r.hi)),
            (std::vector<std::string>{"0", "2", "4", "6", "8", "10"}));
}

TEST(GraphAxes, AutomaticRangeIsPaddedBySixPercent) {
  Graph g = empty_graph();
  // The padding is a share of the spread, not of the values: (80 - 20) * 0.06 = 3.6 on each side.
  // The first tick is then the first multiple of the step inside the range, 20 and not 16.4.
  add_series(g, "t", {1, 2, 3}, {20, 50, 80});
  YRange r = y_range(g);
  EXPECT_NEAR(r.lo, 16.4, 1e-8);
  EXPECT_NEAR(r.hi, 83.6, 1e-8);
  EXPECT_DOUBLE_EQ(tick_step(r.lo, r.hi), 10);
  EXPECT_EQ(formatted(tick_values(r.lo, r.hi)),
            (std::vector<std::string>{"20", "30", "40", "50", "60", "70", "80"}));
}

TEST(GraphAxes, AutomaticRangeLooksOnlyAtVisiblePoints) {
  Graph g = empty_graph();
  // The view from 1 with a count of 4 holds 10, 20, 30 and 40. The 500 and -500 just outside it
  // would stretch the range far beyond the padding of 30 * 0.06 = 1.8 if they were counted.
  add_series(g, "line", {1, 2, 3}, {500, 10, 20, 30, 40, -500});
  g.view_start = 1;
  g.view_count = 4;
  YRange r = y_range(g);
  EXPECT_NEAR(r.lo, 10 - 1.8, 1e-8);
  EXPECT_NEAR(r.hi, 40 + 1.8, 1e-8);

  // Candles widen the range by their low and high; a shorter series just stops.
  Graph c = empty_graph();
  GraphSeries bars;
  bars.kind = SeriesKind::ohlc_bars;
  // One candle beside a line of three points: reading the candles up to the longer length would
  // run past their end. The candle's 1 and 9 set the range and the padding is 8 * 0.06 = 0.48; its
  // open and close alone would give 5 to 6.
  bars.candles = {{5, 9, 1, 6}};
  c.series.push_back(bars);
  add_series(c, "line", {1, 2, 3}, {4, 4, 4});
  r = y_range(c);
  EXPECT_NEAR(r.lo, 1 - 0.48, 1e-8);
  EXPECT_NEAR(r.hi, 9 + 0.48, 1e-8);
}

TEST(GraphAxes, DegenerateRangesHaveNoTicksInsteadOfEndlessOnes) {
  EXPECT_TRUE(tick_values(5, 5).empty());
  EXPECT_TRUE(tick_values(5, 4).empty());
  // Doubles near 1e10 are about 1.9e-6 apart, so these ends are neighbours. A step small enough to
  // fit several times between them is lost when added, and a loop that waits for the sum to pass
  // the upper end would never finish.
  EXPECT_LE(tick_values(1e10, 1e10 + 1e-6).size(), 1u);
}

TEST(GraphAxes, WithoutSeriesTheRangeIsZeroToOne) {
  Graph g = empty_graph();
  YRange r = y_range(g);
  EXPECT_EQ(r.lo, 0);
  EXPECT_EQ(r.hi, 1);
  EXPECT_DOUBLE_EQ(tick_step(0, 1), 0.2);
  EXPECT_EQ(formatted(tick_values(0, 1)),
            (std::vector<std::string>{"0", "0.2", "0.4", "0.6", "0.8", "1"}));
  GraphFrame frame = layout_graph(g, fallback_metrics());
  EXPECT_TRUE(x_label_indices(g, frame).empty()) << "no points, no x labels";
  g.hovering = 1;
  g.hover_x = frame.plot.left + 10;
  g.hover_y = frame.plot.top + frame.plot.height / 2;
  EXPECT_TRUE(crosshair_shown(g, frame.plot));
  // With no points there is no x label in front of the value, so the text starts with the two
  // separating spaces. Searching backwards from position 0 makes this a test of the prefix and
  // leaves the rest of the text open.
  EXPECT_EQ(readout_text(g, frame).rfind("  v=0.5", 0), 0u) << readout_text(g, frame);
}

TEST(GraphAxes, LeftMarginFitsTheWidestTickLabel) {
  struct Case {
    int width;
    std::vector<double> ticks;
    int margin;
  };
  // A character of the fallback metrics is 8 px wide, so "0.2" takes 24. The minimum has to be
  // applied after the cap: for a width of 150 the cap alone would give 50, less than the 56 the
  // margin must keep.
  const Case cases[] = {
      {864, {0, 0.2, 1}, 56},  // widest 24 + 14 < 56
      {864, {}, 56},
      {864, {0, 100000}, 62},  // "100000": 48 + 14
      {180, {0, 100000}, 60},  // capped at a third of the width
      {150, {0, 100000}, 56},  // but never below the minimum
  };
  for (const Case& c : cases) {
    Graph g = make_graph(nullptr, 0, 0, nullptr, nullptr, 0, 0, c.width, 175);
    EXPECT_EQ(compute_left_margin(g, c.ticks, fallback_metrics()), c.margin) << c.width;
  }
}

TEST(GraphAxes, XLabelsAreThinnedByTheLabelStep) {
  // The step is the number of visible points divided by the number of labels that fit, d, rounded
  // up. In 179 px just one label fits, so one point in twelve is labelled; 48 / 9 rounds up to 6;
  // 5.5 points in 800 px are fewer than the 8 that fit, so each gets one.
  EXPECT_EQ(x_label_step(179, 12), 12);
  EXPECT_EQ(x_label_step(856, 48), 6);  // d = 9
  EXPECT_EQ(x_label_step(800, 5.5), 1);
  Graph g = demo_graph();  // plot 800 wide: d = 8, k = 6
  GraphFrame frame = layout_graph(g, fallback_metrics());
  EXPECT_EQ(x_label_indices(g, frame), (std::vector<int>{0, 6, 12, 18, 24, 30, 36, 42}));
  // Index 12 would be next, but only 0 to 9 have a label now; without that bound the lookup would
  // run past the end of x_labels.
  g.x_labels.resize(10);
  EXPECT_EQ(x_label_indices(g, frame), (std::vector<int>{0, 6})) << "only indices with a label";
}

TEST(GraphAxes, XLabelsOnlyForPointsInsideThePlot) {
  // Five points in an 800-px plot; a view of four points from a fractional start puts
  // the first or the last visited point beyond the plot's edge.
  struct Case {
    double start;
    std::vector<int> indices;
  };
  const Case cases[] = {
      {0, {0, 1, 2, 3}},
      {0.7, {1, 2, 3, 4}},  // X(0) = left - 40
      {0.3, {0, 1, 2, 3}},  // X(4) = right + 40
  };
  for (const Case& c : cases) {
    Graph g = empty_graph();
    add_series(g, "t", {200, 60, 60}, {1, 2, 3, 4, 5});
    g.x_labels = {"1", "2", "3", "4", "5"};
    // A slot is 800 / 4 = 200 px wide and its point sits in the middle, so X(i) = left + (i + 0.5
    // - start) * 200. From 0.7, X(0) is left - 0.2 * 200 = left - 40; from 0.3, X(4) is left + 4.2
    // * 200, which is 40 past the right edge.
    g.view_start = c.start;
    g.view_count = 4;
    GraphFrame frame = layout_graph(g, fallback_metrics());
    ASSERT_EQ(frame.plot.width, 800);
    EXPECT_EQ(x_label_indices(g, frame), c.indices) << "view from " << c.start;
  }
}

// A chart of the latest 40 points of a series that keeps scrolling, each labelled with its
// number: with the anchor, every label moves one slot (20 px) left with its point as a
// point arrives, and only multiples of the label step (ceil(40 / 8) = 5) are labelled;
// without it, the labels keep their places and their texts tick on. A view zoomed into
// the chart (20 points, 40 px each, step 3) keeps the rule.
TEST(GraphAxes, AnchoredXLabelsTravelWithTheirPoints) {
  struct Case {
    const char* name;
    bool anchored;
    double view_start, view_count;  // 0, 0: every point
    int shift;                      // of a label's x per point appended
    int step;                       // the labelled numbers' multiple
  };
  const Case cases[] = {
      {"anchored", true, 0, 0, -20, 5},
      {"anchored, zoomed into the middle", true, 12.5, 20, -40, 3},
      {"counted from the view's start", false, 0, 0, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RollingSeries points(40);
    Graph g = empty_graph();
    g.x_labels.clear();
    add_rolling_series(g, "t", {200, 60, 60}, &points);
    // Index 0 is the oldest point still held, so adding first_number turns an index into a number
    // that stays with its point.
    g.x_label_of = [&points](int i) { return std::to_string(points.first_number() + i); };
    g.view_start = c.view_start;
    g.view_count = c.view_count;
    auto labels = [&] {  // text -> x
      // The anchor has to follow first_number before each layout: once the ring is full, an append
      // drops the oldest point and the same point moves to the next lower index.
      if (c.anchored) g.x_label_anchor = points.first_number();
      const GraphFrame frame = layout_graph(g, fallback_metrics());
      std::map<std::string, int> placed;
      for (int i : x_label_indices(g, frame)) placed[x_label(g, i)] = x_of(g, frame.plot, frame.ppp, i);
      return placed;
    };
    // More than the 40 points the ring holds, so from here on each append pushes one out and the
    // chart scrolls.
    for (int n = 0; n < 57; ++n) points.append(n % 7);
    for (int step = 0; step < 6; ++step) {
      const std::map<std::string, int> before = labels();
      points.append(step);
      const std::map<std::string, int> after = labels();
      ASSERT_FALSE(after.empty());
      // Labels are matched by text, which is the point's number. One that has just come into view
      // has no earlier place and is checked only for its multiple.
      for (const auto& [text, x] : after) {
        EXPECT_EQ(std::stoi(text) % c.step, 0) << text;
        if (auto was = before.find(text); was != before.end()) {
          EXPECT_EQ(x, was->second + c.shift) << text;
        }
      }
      // The map is sorted by text. The numbers labelled here all have two digits, so that is also
      // their numeric order, and begin() is the leftmost label: its text has moved on by one while
      // its x is the same.
      if (!c.anchored) {
        EXPECT_EQ(after.size(), before.size());
        EXPECT_EQ(after.begin()->second, before.begin()->second) << "the first label stays put";
      }
    }
  }
}

TEST(GraphAxes, ATickRoundingToZeroReadsZero) {
  // Adding 0.1 four times to -0.4 lands a little below 0 (-2.8e-17), not on it.
  std::vector<double> ticks = tick_values(-0.4, 0.3);
  ASSERT_EQ(ticks.size(), 8u);
  ASSERT_LT(ticks[4], 0) << "the sum this case is about";
  EXPECT_EQ(format_value(ticks[4]), "-0");
  std::vector<std::string> labels;
  for (double v : ticks) labels.push_back(tick_label(v));
  EXPECT_EQ(labels, (std::vector<std::string>{"-0.4", "-0.3", "-0.2", "-0.1", "0", "0.1", "0.2",
                                              "0.3"}));
  for (double v : {-0.0, -1e-17, -0.004}) EXPECT_EQ(tick_label(v), "0") << v;
  // The double nearest to -0.005 lies a little farther from zero than -0.005, so it rounds to
  // -0.01 and keeps its sign. Only texts that come out as zero lose it.
  EXPECT_EQ(tick_label(-0.005), "-0.01");
  EXPECT_EQ(format_value(-0.004), "-0") << "other numbers keep the plain format";
}

// Replaces the graph's series with count two-point lines, the k-th ending at 41.5 + k, so that an
// entry's number tells which series it belongs to. The graph itself is changed, and the frame fits
// only that changed graph.
GraphFrame frame_with_series(Graph& g, int count, const TextMetrics& m) {
  g.series.clear();
  for (int k = 0; k < count; ++k)
    add_series(g, "zone" + std::to_string(k), {200, 60, 60}, {40.0 + k, 41.5 + k});
  return layout_graph(g, m);
}

TEST(GraphLegend, EntriesThatFitThenHowManyMore) {
  // The application's chart: 920 x 175 at (20, 100); with a 13-px font the plot ends at
  // y = 249 and eight 16-px slots fit under its top.
  struct Case {
    int series;
    int entries;
    const char* last;
  };
  const Case cases[] = {
      {0, 0, ""}, {1, 1, "zone0 41.5"}, {8, 8, "zone7 48.5"}, {9, 8, "+2 more"}, {32, 8, "+25 more"},
  };
  // Ascent 11 and descent 2 make the 13-px font. Baselines start at 100 + 22 = 122 and go down by
  // 16, so the eighth is at 234 and a ninth, at 250, would lie below the plot's end at 249. When
  // there are more than eight series, the eighth slot goes to the count of those left out: 9
  // series give seven entries and "+2 more".
  TextMetrics m = fake_font(11, 2);
  for (const Case& c : cases) {
    Graph g = make_graph(nullptr, 0, 0, nullptr, nullptr, 20, 100, 920, 175);
    GraphFrame frame = frame_with_series(g, c.series, m);
    LegendLayout legend = legend_layout(g, frame, m);
    ASSERT_EQ(legend.entries.size(), size_t(c.entries)) << c.series;
    if (c.entries == 0) continue;
    EXPECT_EQ(legend.entries.back().text, c.last) << c.series;
    // The line that counts the rest belongs to no single series and so has no colour swatch.
    EXPECT_EQ(legend.entries.back().swatch, c.series <= 8) << c.series;
    for (size_t k = 0; k < legend.entries.size(); ++k)
      EXPECT_EQ(legend.entries[k].baseline, 100 + 22 + 16 * int(k)) << "designed positions";
    EXPECT_GT(legend.left, frame.plot.left);
    EXPECT_GT(legend.top, frame.plot.top);
    EXPECT_LT(legend.right, frame.plot.right);
    EXPECT_LT(legend.bottom, frame.plot.axis_y) << c.series << " series";
    EXPECT_GE(legend.right, frame.plot.left + 32 + m.width("zone0 41.5")) << "covers the texts";
  }
}

TEST(GraphLegend, ANameWiderThanThePlotIsCut) {
  Graph g = make_graph(nullptr, 0, 0, nullptr, nullptr, 0, 0, 300, 175);
  g.series.clear();
  // Eighty letters of 8 px need 640 px in a graph 300 px wide. The cut must leave room for the
  // dots too, which is why the whole shortened text is measured below.
  add_series(g, std::string(80, 'n'), {200, 60, 60}, {1});
  GraphFrame frame = layout_graph(g, fallback_metrics());
  LegendLayout legend = legend_layout(g, frame, fallback_metrics());
  ASSERT_EQ(legend.entries.size(), 1u);
  const std::string& text = legend.entries[0].text;
  EXPECT_EQ(text.substr(text.size() - 3), "...");
  EXPECT_LE(frame.plot.left + 32 + fallback_metrics().width(text), frame.plot.right);
  EXPECT_LT(legend.right, frame.plot.right);
}

TEST(GraphReadout, TheBoxStaysInsideThePlot) {
  PlotBox plot;
  plot.left = 76;
  plot.width = 856;
  plot.right = 932;
  struct Case {
    const char* name;
    int hover_x, text_width;
    int x, width;
  };
  // The box starts 12 px right of the pointer, is 8 px wider than its text and keeps 2 px from the
  // plot's ends. At 900 it would run from 912 to 1120, so it moves back to 932 - 2 - 208 = 722. A
  // text of 1000 gets the widest box, 856 - 4 = 852, whose text room of 844 is less than the text
  // needs.
  const Case cases[] = {
      {"right of the pointer", 300, 200, 312, 208},
      {"shifted left at the right end", 900, 200, 932 - 210, 208},
      {"shifted right at the left end", 80, 1000, 78, 852},  // wider than the plot
      {"as wide as fits", 76, 844, 78, 852},
  };
  for (const Case& c : cases) {
    ReadoutBox box = readout_box(plot, c.hover_x, c.text_width);
    EXPECT_EQ(box.x, c.x) << c.name;
    EXPECT_EQ(box.width, c.width) << c.name;
    EXPECT_EQ(box.text_room, c.width - 8) << c.name;
    EXPECT_GE(box.x, plot.left) << c.name;
    EXPECT_LE(box.x + box.width, plot.right) << c.name;
  }
}

TEST(GraphGeometry, PointsSitInTheMiddleOfTheirSlots) {
  Graph g = make_graph(nullptr, 0, 0, nullptr, nullptr, 0, 0, 864, 132);
  g.series.clear();
  GraphSeries candles;
  candles.kind = SeriesKind::candlesticks;
  candles.candles = {{40, 70, 10, 60}, {60, 65, 20, 30}};
  g.series.push_back(candles);
  // A fixed range of 0 to 100 on a plot 100 px high makes one unit one pixel, so a value v is at y
  // = 6 + 100 - v. Two points on 800 px give slots of 400 px with their middles at 200 and 600.
  g.auto_y = 0;
  g.y_min = 0;
  g.y_max = 100;
  GraphFrame frame = layout_graph(g, fallback_metrics());
  ASSERT_EQ(frame.plot.width, 800);
  ASSERT_EQ(frame.plot.height, 100);
  EXPECT_DOUBLE_EQ(frame.ppp, 400);

  CandleShape up = candle_shape(g, frame, g.series[0].candles[0], 0);
  EXPECT_TRUE(up.up);
  EXPECT_EQ(up.x, 56 + 200);
  EXPECT_EQ(up.high_y, 6 + 30);
  EXPECT_EQ(up.low_y, 6 + 90);
  // The sizes follow the slot: the tick is 0.35 * 400 = 140 and the body 0.6 * 400 = 240, half of
  // it on each side of the middle.
  EXPECT_EQ(up.tick, 140);
  EXPECT_EQ(up.body_width, 240);
  EXPECT_EQ(up.body_x, 256 - 120);
  EXPECT_EQ(up.body_y, 6 + 40);
  EXPECT_EQ(up.body_height, 20);
  CandleShape down = candle_shape(g, frame, g.series[0].candles[1], 1);
  EXPECT_FALSE(down.up);
  EXPECT_EQ(down.x, 56 + 600);
  // The body's top is the higher of open and close. For the falling candle that is the open, 60,
  // at 6 + 40, and the height 60 - 30 stays positive.
  EXPECT_EQ(down.body_y, 6 + 40);
  EXPECT_EQ(down.body_height, 30);
}

TEST(GraphReadout, NamesTheHoveredPointOfEverySeries) {
  Graph g = demo_graph();
  GraphFrame frame = layout_graph(g, fallback_metrics());
  g.hovering = 1;
  // A slot is 800 / 48, about 16.7 px, so 3 px from the edge is still point 0 although its middle
  // is some 5 px further right. The pointer at the plot's top reads the upper end of the range.
  g.hover_x = frame.plot.left + 3;  // inside slot 0
  g.hover_y = frame.plot.top;
  EXPECT_EQ(readout_text(g, frame), "9:30  v=" + format_value(frame.range.hi) +
                                        "  O 100 H 101.15 L 99.19 C 100.78  MA(5) 100.78");
  // One condition is broken at a time: y a pixel below the axis, then x a pixel past the right
  // edge, then the hovering flag while the position is back on the plot.
  g.hover_y = frame.plot.axis_y + 1;
  EXPECT_FALSE(crosshair_shown(g, frame.plot));
  g.hover_y = frame.plot.axis_y;
  g.hover_x = frame.plot.right + 1;
  EXPECT_FALSE(crosshair_shown(g, frame.plot));
  g.hovering = 0;
  g.hover_x = frame.plot.left;
  EXPECT_FALSE(crosshair_shown(g, frame.plot));
}

TEST(GraphReadout, LeavingTheWindowHidesTheCrosshairUntilTheNextMotion) {
  Graph g = demo_graph();
  GraphFrame frame = layout_graph(g, fallback_metrics());
  // on_leave returns whether it took a hover away, so a second leave without a motion in between
  // gives false again.
  EXPECT_FALSE(on_leave(g)) << "nothing was hovered yet";
  on_motion(g, frame.plot.left + 10, frame.plot.top + 10);
  ASSERT_TRUE(crosshair_shown(g, frame.plot));
  EXPECT_TRUE(on_leave(g));
  EXPECT_FALSE(crosshair_shown(g, frame.plot));
  EXPECT_FALSE(on_leave(g));
  on_motion(g, frame.plot.left + 10, frame.plot.top + 10);
  EXPECT_TRUE(crosshair_shown(g, frame.plot));
}

TEST(GraphZoom, KeepsTheAnchoredPositionAndClamps) {
  struct Case {
    const char* name;
    double start, count, factor, anchor;
    double new_start, new_count;
  };
  // The count is scaled and clamped first, to at least 5 and at most the 48 points, and the start
  // then moves by anchor * (old count - new count): 10 + 0.5 * (20 - 16) = 12. With the clamped
  // count of 5 it is 10 + 0.5 * (6 - 5) = 10.5; the unclamped 3 would give 11.5. The start is
  // clamped last: 40 goes back to 48 - 10 = 38.
  const Case cases[] = {
      {"zoom in at the left edge keeps the start", 10, 20, 0.8, 0, 10, 16},
      {"zoom in at the right edge keeps the end", 10, 20, 0.8, 1, 14, 16},
      {"zoom in at the middle", 10, 20, 0.8, 0.5, 12, 16},
      {"never below 5 points", 10, 6, 0.5, 0.5, 10.5, 5},
      {"zoom out clamps the start to L - count", 40, 8, 1.25, 0, 38, 10},
      {"zoom out never past all points", 10, 40, 1.25, 0.5, 0, 48},
      {"all points when view_count is 0", 0, 0, 0.8, 0, 0, 38.4},
  };
  for (const Case& c : cases) {
    Graph g = demo_graph();
    ViewCalls calls;
    calls.attach(g);
    g.view_start = c.start;
    g.view_count = c.count;
    zoom(g, c.factor, c.anchor);
    EXPECT_DOUBLE_EQ(g.view_start, c.new_start) << c.name;
    EXPECT_DOUBLE_EQ(g.view_count, c.new_count) << c.name;
    // One zoom is one report, and it carries the values after clamping.
    ASSERT_EQ(calls.calls.size(), 1u) << c.name;
    EXPECT_DOUBLE_EQ(calls.calls[0].first, c.new_start) << c.name;
    EXPECT_DOUBLE_EQ(calls.calls[0].second, c.new_count) << c.name;
  }
}

TEST(GraphZoom, FewerThanFivePointsZoomToACountOfFive) {
  Graph g = empty_graph();
  add_series(g, "three", {1, 2, 3}, {1, 2, 3});
  ViewCalls calls;
  calls.attach(g);
  zoom(g, 0.8, 0.5);
  // The lower limit of 5 wins over the three points there are, so the field holds 5 while the
  // callback reports the 3 points really shown.
  EXPECT_EQ(g.view_count, 5);
  EXPECT_EQ(g.view_start, 0);
  ASSERT_EQ(calls.calls.size(), 1u);
  EXPECT_EQ(calls.calls[0].second, 3) << "a count beyond L shows all points";

  Graph none = empty_graph();
  // The same recorder listens to the second graph, so a list that still has one entry proves that
  // this zoom reported nothing.
  calls.attach(none);
  zoom(none, 0.8, 0.5);
  EXPECT_EQ(none.view_count, 0);
  EXPECT_EQ(calls.calls.size(), 1u) << "no points: nothing happens";
}

TEST(GraphInput, WheelZoomsAroundThePointer) {
  Graph g = demo_graph();
  g.view_start = 10;
  g.view_count = 20;
  // Button 4 scales the count by 0.8 and button 5 by 1.25, around the pointer's share of the
  // plot's width, here (56 - 56) / 800 = 0. The presses build on each other: each starts from the
  // view the one before left.
  EXPECT_TRUE(on_press(g, 56, 50, 4));  // the plot's left edge
  EXPECT_DOUBLE_EQ(g.view_start, 10);
  EXPECT_DOUBLE_EQ(g.view_count, 16);
  EXPECT_TRUE(on_press(g, 856, 50, 5));  // the right edge: the end stays at 26
  EXPECT_DOUBLE_EQ(g.view_count, 20);
  EXPECT_DOUBLE_EQ(g.view_start, 6);
  EXPECT_TRUE(on_press(g, 3, 50, 4)) << "left of the plot anchors at 0";
  EXPECT_DOUBLE_EQ(g.view_start, 6);
}

TEST(GraphInput, DragPansByWholePoints) {
  struct Case {
    double start;
    int dx;
    double new_start;
  };
  // 20 of 48 points on 800 pixels: 40 pixels per point.
  const Case cases[] = {{0, -120, 3}, {26, -120, 28}, {5, 120, 2}, {1, 120, 0}};
  for (const Case& c : cases) {
    Graph g = demo_graph();
    g.view_start = c.start;
    g.view_count = 20;
    ViewCalls calls;
    calls.attach(g);
    ASSERT_TRUE(on_press(g, 500, 50, 1));
    EXPECT_EQ(g.dragging, 1);
    // The y of 300 is below the 175-px graph: a drag goes on when the pointer leaves the graph,
    // and the hover position is still noted.
    EXPECT_TRUE(on_motion(g, 500 + c.dx, 300));
    EXPECT_DOUBLE_EQ(g.view_start, c.new_start) << c.start << " by " << c.dx;
    ASSERT_EQ(calls.calls.size(), 1u);
    EXPECT_DOUBLE_EQ(calls.calls[0].second, 20);
    EXPECT_EQ(g.hovering, 1);
    EXPECT_EQ(g.hover_x, 500 + c.dx);
    EXPECT_EQ(g.hover_y, 300);
    // Releasing another button leaves the drag running; only button 1 ends it, and once ended
    // there is nothing more to consume.
    EXPECT_FALSE(on_release(g, 3));
    EXPECT_TRUE(on_release(g, 1));
    EXPECT_FALSE(on_release(g, 1));
    // The motion is still consumed, for the hover, but no longer moves the view.
    EXPECT_TRUE(on_motion(g, 100, 100));
    EXPECT_DOUBLE_EQ(g.view_start, c.new_start) << "no pan after the release";
  }
}

TEST(GraphInput, AnyButtonFocusesButOnlyPrimaryAndWheelAreConsumed) {
  Graph g = demo_graph();
  // The return value and the focus are separate: button 3 is not consumed and yet gives the graph
  // the focus. A disabled graph refuses both.
  EXPECT_FALSE(on_press(g, 500, 50, 3));
  EXPECT_EQ(g.common.focused, 1);
  EXPECT_EQ(g.dragging, 0);
  Graph disabled = demo_graph();
  disabled.common.enabled = 0;
  EXPECT_FALSE(on_press(disabled, 500, 50, 1));
  EXPECT_EQ(disabled.common.focused, 0);
}

TEST(GraphInput, Keys) {
  struct Case {
    unsigned long key;
    double start, count;
    bool consumed;
    double new_start, new_count;
  };
  // Plus and minus zoom around the middle: 20 * 1.25 = 25 moves the start to 10 - 2.5 = 7.5. The
  // arrows move by a tenth of the count, here 2, and stop at 0 and at 48 - 20 = 28. The resetting
  // keys set the count to the full 48, not to the 0 that also means all points.
  const Case cases[] = {
      {keysym::plus, 10, 20, true, 12, 16},   {keysym::equal, 10, 20, true, 12, 16},
      {keysym::minus, 10, 20, true, 7.5, 25}, {keysym::upper_r, 10, 20, true, 0, 48},
      {keysym::lower_r, 10, 20, true, 0, 48}, {keysym::home, 10, 20, true, 0, 48},
      {keysym::left, 10, 20, true, 8, 20},    {keysym::left, 1, 20, true, 0, 20},
      {keysym::right, 10, 20, true, 12, 20},  {keysym::right, 27, 20, true, 28, 20},
      {'x', 10, 20, false, 10, 20},
  };
  for (const Case& c : cases) {
    Graph g = demo_graph();
    g.common.focused = 1;
    g.view_start = c.start;
    g.view_count = c.count;
    ViewCalls calls;
    calls.attach(g);
    EXPECT_EQ(on_key(g, c.key), c.consumed) << std::hex << c.key;
    EXPECT_DOUBLE_EQ(g.view_start, c.new_start) << std::hex << c.key;
    EXPECT_DOUBLE_EQ(g.view_count, c.new_count) << std::hex << c.key;
    // A key that is not consumed must not report a view change either.
    EXPECT_EQ(calls.calls.size(), c.consumed ? 1u : 0u);
    if (c.consumed) {
      EXPECT_DOUBLE_EQ(calls.calls[0].first, c.new_start);
      EXPECT_DOUBLE_EQ(calls.calls[0].second, c.new_count);
    }
  }
  Graph unfocused = demo_graph();
  EXPECT_FALSE(on_key(unfocused, keysym::plus));
  Graph disabled = demo_graph();
  disabled.common.focused = 1;
  disabled.common.enabled = 0;
  EXPECT_FALSE(on_key(disabled, keysym::home));
  // Home would have set the count to 48, so the 0 shows that the key was turned away before it
  // touched the view.
  EXPECT_EQ(disabled.view_count, 0);
}

}  // namespace
