// Index of this file:
// [SECTION] Construction and demonstration content
// [SECTION] Points of a series
// [SECTION] Quantities: L, V, plot box, X(i), Y(v)
// [SECTION] Envelopes of dense views
// [SECTION] Axes: y range, ticks, left margin, x labels
// [SECTION] Texts: x labels, format_value, legend, read-out
// [SECTION] View and input: zoom, press, motion, release, keys

#include "toolkit/widgets/graph.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <utility>

#include "toolkit/render/theme.h"
#include "toolkit/widgets/decimal_scale.h"
#include "toolkit/widgets/keysyms.h"

namespace {

// Candle kinds take their points from `candles`, and other series from `rolling` or `values`. The
// functions that read points choose between these stores with this test.
bool is_candle_kind(const GraphSeries& s) { return s.kind == SeriesKind::ohlc_bars || s.kind == SeriesKind::candlesticks; }


// Reports the effective count from visible_count rather than the raw view_count, which may be 0 or
// too large when the whole series is shown.
void notify_view(Graph& g) {
  if (g.on_view_changed) g.on_view_changed(g.view_start, visible_count(g));
}

}  // namespace

// [SECTION] Construction and demonstration content

std::vector<Candle> demo_candles() {
  // A fixed seed gives the same candles on every run. The state is unsigned, so the multiplication
  // wraps by definition instead of overflowing.
  uint32_t state = 12345;
  auto draw = [&state] {
    state = state * 1103515245u + 12345u;
    return static_cast<double>((state >> 16) & 0x7FFF) / 32767.0;
  };
  std::vector<Candle> candles;
  double open = 100;
  // The draw lies in 0..1, so a close differs from its open by -1.84 to +2.16. Subtracting 0.46
  // rather than 0.5 makes the demo prices drift upwards a little.
  double close = open + (draw() - 0.46) * 4;
  for (int i = 0; i < 48; ++i) {
    if (i > 0) {
      open = close;
      close = open + (draw() - 0.46) * 4;
    }
    Candle c;
    c.open = open;
    c.close = close;
    c.high = std::max(open, close) + draw() * 1.2;
    c.low = std::min(open, close) - draw() * 1.2;
    candles.push_back(c);
  }
  return candles;
}

std::vector<double> moving_average(const std::vector<Candle>& candles, int points) {
  std::vector<double> averages;
  for (size_t i = 0; i < candles.size(); ++i) {
    // The first averages cover just the candles there are so far, which keeps the result as long
    // as the input. With 5 points, index 2 averages candles 0..2 and index 6 averages 2..6.
    // `points` has to be at least 1.
    size_t first = i + 1 >= static_cast<size_t>(points) ? i + 1 - points : 0;
    double sum = 0;
    for (size_t j = first; j <= i; ++j) sum += candles[j].close;
    averages.push_back(sum / static_cast<double>(i - first + 1));
  }
  return averages;
}

std::vector<std::string> demo_x_labels() {
  std::vector<std::string> labels;
  // Minutes from 9:30 in half-hour steps give 48 labels, one for each demo candle. The hours are
  // not wrapped at 24, so the last label is "33:00".
  for (int m = 570; m <= 1980; m += 30) {
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", m / 60, m % 60);
    labels.push_back(text);
  }
  return labels;
}

Graph make_graph(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                 int y, int width, int height) {
  Graph g;
  g.common =
      make_common(display, screen, window, gc, styles, x, y, width, height, "XGraph", "Graph");
  g.bg_rgb = theme_color(role::background, {255, 255, 255});
  g.grid_rgb = theme_color(role::border, {225, 225, 225});
  g.axis_rgb = theme_color(role::muted, {150, 150, 150});

  GraphSeries demo;
  demo.name = "DEMO";
  demo.kind = SeriesKind::candlesticks;
  demo.color_rgb = {60, 60, 60};
  demo.candles = demo_candles();
  // Computed before `demo` is moved into the graph, because the move takes the candles with it.
  std::vector<double> average = moving_average(demo.candles, 5);
  g.series.push_back(std::move(demo));
  add_series(g, "MA(5)", {230, 126, 34}, std::move(average));
  g.x_labels = demo_x_labels();
  return g;
}

Graph* new_graph(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                 int y, int width, int height) {
  return new Graph(make_graph(display, screen, window, gc, styles, x, y, width, height));
}

void add_series(Graph& graph, std::string name, Rgb color, std::vector<double> values) {
  GraphSeries s;
  s.name = std::move(name);
  s.color_rgb = color;
  s.values = std::move(values);
  graph.series.push_back(std::move(s));
}

// The series stores the pointer and not the points, so `points` has to outlive its use by the
// graph. `values` stays empty, and line_value and line_range read through the pointer instead.
void add_rolling_series(Graph& graph, std::string name, Rgb color, const RollingSeries* points) {
  add_series(graph, std::move(name), color, {});
  graph.series.back().rolling = points;
}

// [SECTION] Points of a series

int point_count(const GraphSeries& series) {
  if (is_candle_kind(series)) return static_cast<int>(series.candles.size());
  return series.rolling ? series.rolling->size() : static_cast<int>(series.values.size());
}

// `i` has to lie in 0..point_count - 1: the plain values are indexed without a check.
double line_value(const GraphSeries& series, int i) {
  return series.rolling ? series.rolling->at(i) : series.values[static_cast<size_t>(i)];
}

MinMax line_range(const GraphSeries& series, int first, int end) {
  if (series.rolling) return series.rolling->min_max(first, end);
  MinMax range;
  // Clipping both ends lets callers pass visible_indices as they are, although these may start
  // below 0 or end past a short series.
  end = std::min(end, static_cast<int>(series.values.size()));
  for (int i = std::max(first, 0); i < end; ++i) range.add(series.values[static_cast<size_t>(i)]);
  return range;
}

// [SECTION] Quantities: L, V, plot box, X(i), Y(v)

int longest_series(const Graph& graph) {
  int longest = 0;
  for (const GraphSeries& s : graph.series) {
    // Both stores are counted whatever the series' kind, while point_count looks at the one that
    // its kind uses.
    const int line_points = s.rolling ? s.rolling->size() : static_cast<int>(s.values.size());
    longest = std::max({longest, line_points, static_cast<int>(s.candles.size())});
  }
  return longest;
}

double visible_count(const Graph& graph) {
  double L = longest_series(graph);
  // A view_count of 0 or less, or one above the longest series, means the whole length. The result
  // may be fractional after a zoom.
  return graph.view_count > 0 && graph.view_count <= L ? graph.view_count : L;
}

namespace {

PlotBox plot_box_with_margin(const Graph& graph, int left_margin) {
  const WidgetCommon& w = graph.common;
  PlotBox p;
  p.left = w.left + left_margin;
  // Leaves 8 pixels free on the right, 6 above, and 6 plus bottom_margin below. A 400 by 300
  // widget with margins of 50 and 20 gets a plot of 342 by 268. Nothing is clamped, so a tiny
  // widget can yield a zero or negative size.
  p.width = w.right - w.left - left_margin - 8;
  p.top = w.top + 6;
  p.height = w.bottom - w.top - graph.bottom_margin - 12;
  p.right = p.left + p.width;
  p.axis_y = p.top + p.height;
  return p;
}

}  // namespace

PlotBox plot_box(const Graph& graph) { return plot_box_with_margin(graph, graph.left_margin); }

// Computes the margin from the present data and leaves the graph unchanged, whereas plot_box uses
// the margin that layout_graph stored last.
PlotBox painted_plot_box(const Graph& graph, const TextMetrics& m) {
  const YRange range = y_range(graph);
  return plot_box_with_margin(graph,
                              compute_left_margin(graph, tick_values(range.lo, range.hi), m));
}

double pixels_per_point(const Graph& graph, const PlotBox& plot) {
  double V = visible_count(graph);
  // An empty graph counts as one point as wide as the plot, which avoids a division by zero.
  return V > 0 ? plot.width / V : plot.width;
}

IndexRange visible_indices(const Graph& graph) {
  IndexRange r;
  // Points that are partly visible at either edge are included: a start of 2.5 with 10 points
  // visible gives 2 up to, but not including, 13. The range is not clipped to the series, so
  // callers have to do that.
  r.first = trunc_to_int(std::floor(graph.view_start));
  r.end = trunc_to_int(std::ceil(graph.view_start + visible_count(graph)));
  return r;
}

int x_of(const Graph& graph, const PlotBox& plot, double ppp, int index) {
  // The 0.5 puts a point in the middle of its slot. With 10 pixels per point and a start of 2.5,
  // index 3 lies (3 - 2.5 + 0.5) * 10 = 10 pixels right of the plot's left edge.
  return plot.left + trunc_to_int((index - graph.view_start + 0.5) * ppp);
}

CandleShape candle_shape(const Graph& graph, const GraphFrame& frame, const Candle& c,
                         int index) {
  const PlotBox& plot = frame.plot;
  const YRange& range = frame.range;
  CandleShape shape;
  shape.up = c.close >= c.open;
  shape.x = x_of(graph, plot, frame.ppp, index);
  shape.high_y = y_of(plot, range, c.high);
  shape.low_y = y_of(plot, range, c.low);
  // At least one pixel, here and for the body, so that a candle stays visible when its slot is
  // very narrow. At 10 pixels per point the tick is 3 and the body 6 wide.
  shape.tick = std::max(1, trunc_to_int(frame.ppp * 0.35));
  shape.open_y = y_of(plot, range, c.open);
  shape.close_y = y_of(plot, range, c.close);
  double upper = std::max(c.open, c.close);
  double lower = std::min(c.open, c.close);
  double span = range.hi - range.lo;
  shape.body_width = std::max(1, trunc_to_int(frame.ppp * 0.6));
  shape.body_x = shape.x - shape.body_width / 2;
  shape.body_y = y_of(plot, range, upper);
  // Both edges are truncated before the subtraction, so the height agrees with whole pixel rows.
  // For edges 23.9 and 42.1 pixels below the top it is 42 - 23 = 19, where truncating the
  // difference of 18.2 would give 18. Equal open and close still give one row.
  shape.body_height = std::max(1, trunc_to_int(plot.height * (range.hi - lower) / span) -
                                      trunc_to_int(plot.height * (range.hi - upper) / span));
  return shape;
}

// [SECTION] Envelopes of dense views

bool dense_view(const GraphFrame& frame) { return frame.ppp < 1; }

namespace {

// The first point from `from` on whose X(i) is at or right of x; `end` when none is.
int first_point_from_column(const Graph& graph, const GraphFrame& frame, int x, int from,
                            int end) {
  auto X = [&](int i) { return x_of(graph, frame.plot, frame.ppp, i); };
  // This is x_of solved for the index. With 0.5 pixels per point, a start of 0 and x 3 pixels into
  // the plot, the guess is 5.5, rounded up to 6; X(6) is 3 and X(5) is 2, so 6 is right.
  const double guess = (x - frame.plot.left) / frame.ppp + graph.view_start - 0.5;
  int i = std::clamp(trunc_to_int(std::ceil(guess)), from, end);
  // The guess is off by rounding at most; X(i) decides.
  while (i > from && X(i - 1) >= x) --i;
  while (i < end && X(i) < x) ++i;
  return i;
}

}  // namespace

std::vector<PlotColumn> plot_columns(const Graph& graph, const GraphFrame& frame) {
  std::vector<PlotColumn> columns;
  // The result is empty both for a view that is not dense and for one without points, so emptiness
  // alone does not tell them apart.
  if (!dense_view(frame)) return columns;
  const IndexRange visible = visible_indices(graph);
  const int first = std::max(visible.first, 0);
  const int end = std::min(visible.end, longest_series(graph));
  if (first >= end) return columns;
  // From a point to the next X(i) moves by one pixel at most, so every column between
  // the first point's and the last one's holds points.
  const int first_x = x_of(graph, frame.plot, frame.ppp, first);
  const int last_x = x_of(graph, frame.plot, frame.ppp, end - 1);
  columns.reserve(static_cast<size_t>(last_x - first_x + 1));
  int from = first;
  for (int x = first_x; x <= last_x; ++x) {
    // Each run begins where the one before ended, so the half-open runs cover first..end with no
    // gap or overlap. The last column takes whatever is left without a search.
    const int next = x == last_x ? end : first_point_from_column(graph, frame, x + 1, from, end);
    columns.push_back({x, from, next});
    from = next;
  }
  return columns;
}

std::vector<EnvelopeColumn> line_envelope(const GraphSeries& series,
                                          const std::vector<PlotColumn>& columns) {
  std::vector<EnvelopeColumn> envelope;
  const int count = point_count(series);
  envelope.reserve(columns.size());
  for (const PlotColumn& column : columns) {
    // The columns come from the longest series, so a shorter one stops early. Leaving at the first
    // column past its end keeps envelope[k] paired with columns[k], which the loops below depend
    // on.
    if (column.first >= count) break;
    envelope.push_back({column.x, {}});
  }
  if (envelope.empty()) return envelope;
  if (series.rolling) {
    std::vector<int> ends;
    ends.reserve(envelope.size());
    for (size_t k = 0; k < envelope.size(); ++k) ends.push_back(columns[k].end);
    // The runs are contiguous, so the first start and the list of ends describe all of them, and
    // one call can answer for every column.
    const std::vector<MinMax> runs = series.rolling->min_max_of_runs(columns.front().first, ends);
    for (size_t k = 0; k < envelope.size(); ++k) envelope[k].values = runs[k];
  } else {
    for (size_t k = 0; k < envelope.size(); ++k)
      envelope[k].values = line_range(series, columns[k].first, columns[k].end);
  }
  return envelope;
}

std::vector<PixelRect> envelope_strokes(const GraphFrame& frame,
                                        const std::vector<EnvelopeColumn>& envelope) {
  std::vector<PixelRect> strokes;
  strokes.reserve(envelope.size());
  bool joined = false;
  int previous_x = 0, previous_top = 0, previous_bottom = 0;
  for (const EnvelopeColumn& column : envelope) {
    // A column without values breaks the line: the next stroke is not stretched back across the
    // gap.
    if (column.values.empty()) {
      joined = false;
      continue;
    }
    // Pixel rows grow downwards, so the largest value gives the top.
    const int top = y_of(frame.plot, frame.range, column.values.max);
    const int bottom = y_of(frame.plot, frame.range, column.values.min);
    int from = top, to = bottom;
    if (joined && previous_x == column.x - 1) {
      // Stretches the stroke until it meets its neighbour's rows. If the previous column covered
      // rows 10..20 and this one covers 30..40, the stroke runs from 20 to 40. Columns whose rows
      // already overlap keep their own extent.
      from = std::min(top, previous_bottom);
      to = std::max(bottom, previous_top);
    }
    strokes.push_back({column.x - 1, from - 1, column.x + 1, to + 1});
    joined = true;
    previous_x = column.x;
    // Remembers the column's own rows and not the stretched ones; otherwise one jump would widen
    // the strokes after it.
    previous_top = top;
    previous_bottom = bottom;
  }
  return strokes;
}

// [SECTION] Axes: y range, ticks, left margin, x labels

YRange y_range(const Graph& graph) {
  if (!graph.auto_y) return {graph.y_min, graph.y_max};
  // Starting with the bounds crossed lets the first value replace both, and leaves them crossed
  // when nothing is visible, which the test for hi < lo turns into the range 0..1.
  double lo = 1e300, hi = -1e300;
  IndexRange visible = visible_indices(graph);
  for (const GraphSeries& s : graph.series) {
    if (!is_candle_kind(s)) {
      const MinMax range = line_range(s, visible.first, visible.end);
      lo = std::min(lo, range.min);
      hi = std::max(hi, range.max);
      continue;
    }
    for (int i = std::max(visible.first, 0); i < visible.end; ++i) {
      size_t at = static_cast<size_t>(i);
      if (at >= s.candles.size()) break;
      lo = std::min(lo, s.candles[at].low);
      hi = std::max(hi, s.candles[at].high);
    }
  }
  if (hi < lo) return {0, 1};
  // Adds 6% of the span at both ends: 100..110 becomes about 99.4..110.6. The tiny constant gives
  // a flat series of modest values a span above zero, which the later divisions by the span need.
  double pad = (hi - lo) * 0.06 + 1e-9;
  return {lo - pad, hi + pad};
}

namespace {

// 10^floor(log10(a)); outside the finite positives what log10 and pow give there: 0 for
// a zero range, infinity for an infinite one, NaN for a negative one.
double decade_power(double a) {
  if (a > 0 && std::isfinite(a)) return power_of_ten(decade_of(a));
  if (a == 0) return 0;
  return a < 0 ? std::numeric_limits<double>::quiet_NaN() : a;
}

}  // namespace

double tick_step(double lo, double hi) {
  // Aims at about six intervals and rounds the step to 1, 2, 5 or 10 times a power of ten. For
  // 0..100, a is 16.7, c is 10 and r is 1.67, so the step is 20.
  double a = (hi - lo) / 6;
  double c = decade_power(a);
  double r = a / c;
  if (r < 1.5) return c;
  if (r < 3.5) return 2 * c;
  if (r < 7.5) return 5 * c;
  // A NaN ratio fails all the comparisons above and also ends here. For a zero range that gives 10
  // * 0 = 0, which tick_values rejects.
  return 10 * c;
}

std::vector<double> tick_values(double lo, double hi) {
  std::vector<double> ticks;
  double step = tick_step(lo, hi);
  // A degenerate range (empty, inverted, or too narrow for its magnitude) gives a step
  // that is zero, not finite, or lost in rounding; it has no ticks rather than endless ones.
  if (!(step > 0) || !std::isfinite(step)) return ticks;
  constexpr size_t most_ticks = 1000;
  // Starts at the first multiple of the step that is not below lo: for 99.4..110.6 the step is 2,
  // the first tick is ceil(49.7) * 2 = 100 and the last is 110. The cap bounds the work if the
  // steps are tiny compared with the range.
  for (double v = std::ceil(lo / step) * step; v <= hi && ticks.size() < most_ticks; v += step) {
    // When the step is too small to change v, the addition gives the same number again; stopping
    // here prevents repeated ticks.
    if (!ticks.empty() && v <= ticks.back()) break;
    ticks.push_back(v);
  }
  return ticks;
}

int compute_left_margin(const Graph& graph, const std::vector<double>& ticks,
                        const TextMetrics& m) {
  int widest = -1;
  for (double v : ticks) widest = std::max(widest, m.width(tick_label(v)));
  // Leaves 14 pixels beside the widest label. Without ticks, widest is still -1 and the 14 stand
  // alone.
  int f = widest >= 0 ? widest + 14 : 14;
  int margin = std::max(graph.min_left_margin, f);
  int third = box_width(graph.common) / 3;
  // Long labels may take at most a third of the widget, but the minimum margin wins over that
  // limit. In a box 90 wide with a minimum of 20, a wanted margin of 50 becomes 30.
  if (third < margin) margin = std::max(third, graph.min_left_margin);
  return margin;
}

GraphFrame layout_graph(Graph& graph, const TextMetrics& m) {
  GraphFrame frame;
  frame.range = y_range(graph);
  frame.ticks = tick_values(frame.range.lo, frame.range.hi);
  // Has to be stored before plot_box is called, because plot_box reads it; the scale in turn needs
  // the plot's width. The stored margin also serves on_press and on_motion, so pointer positions
  // are measured against the same plot as this layout.
  graph.left_margin = compute_left_margin(graph, frame.ticks, m);
  frame.plot = plot_box(graph);
  frame.ppp = pixels_per_point(graph, frame.plot);
  return frame;
}

int x_label_step(int plot_width, double visible) {
  // Allows one label per 90 pixels or so. A plot 600 wide with 48 visible points has d = 6 and
  // labels every 8th point. The fixed 1 for narrow plots also keeps d from becoming 0 below 90
  // pixels.
  int d = plot_width < 180 ? 1 : plot_width / 90;
  return std::max(1, trunc_to_int(std::ceil(visible / d)));
}

std::vector<int> x_label_indices(const Graph& graph, const GraphFrame& frame) {
  std::vector<int> indices;
  if (longest_series(graph) == 0) return indices;
  const int k = x_label_step(frame.plot.width, visible_count(graph));
  const IndexRange visible = visible_indices(graph);
  int first = visible.first;
  if (graph.x_label_anchor) {
    // Moves the first label to an index whose sum with the anchor is a multiple of k, so the
    // choice does not depend on where the view starts. With anchor 7, first 0 and k 5, the
    // remainder is 2 and first becomes 3, as 7 + 3 = 10. For anchor -7 the remainder is -2 and
    // first becomes 2.
    const std::int64_t past = (*graph.x_label_anchor + first) % k;
    if (past != 0) first += static_cast<int>(past > 0 ? k - past : -past);
  }
  for (int i = first; i < visible.end; i += k) {
    // Skips instead of stopping, since a negative index at the start can be followed by ones that
    // have labels.
    if (!has_x_label(graph, i)) continue;
    int x = x_of(graph, frame.plot, frame.ppp, i);
    // A point that is only partly in view can have its middle outside the plot, where no label
    // belongs.
    if (x >= frame.plot.left && x <= frame.plot.right) indices.push_back(i);
  }
  return indices;
}

// [SECTION] Texts: x labels, format_value, legend, read-out

bool has_x_label(const Graph& graph, int index) {
  if (index < 0) return false;
  // A label function has no length of its own, so the longest series bounds it; a stored list is
  // bounded by its own size.
  if (graph.x_label_of) return index < longest_series(graph);
  return static_cast<size_t>(index) < graph.x_labels.size();
}

std::string x_label(const Graph& graph, int index) {
  // Call this only for an index that has_x_label accepts, as the stored list is indexed without a
  // check.
  return graph.x_label_of ? graph.x_label_of(index) : graph.x_labels[static_cast<size_t>(index)];
}

std::string format_value(double v) {
  char buffer[400];  // room for every finite double in fixed notation
  std::snprintf(buffer, sizeof buffer, "%.2f", v);
  std::string text = buffer;
  // "inf" and "nan" have no point and are returned as they are. The test also protects the zeros
  // of a whole number: trimming is meant for decimals, so "12.50" becomes "12.5" and "100.00"
  // becomes "100".
  if (text.find('.') == std::string::npos) return text;
  while (!text.empty() && text.back() == '0') text.pop_back();
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

std::string tick_label(double v) {
  std::string text = format_value(v);
  // A tiny negative number such as -0.001 prints as "-0.00" and is trimmed to "-0", which would
  // look odd on an axis.
  return text == "-0" ? "0" : text;
}

std::string legend_text(const GraphSeries& series) {
  std::string text = series.name;
  if (is_candle_kind(series)) {
    if (!series.candles.empty()) text += " " + format_value(series.candles.back().close);
  } else if (const int count = point_count(series); count > 0) {
    // A missing newest reading leaves the name alone rather than print "nan".
    if (const double last = line_value(series, count - 1); !std::isnan(last))
      text += " " + format_value(last);
  }
  return text;
}

bool crosshair_shown(const Graph& graph, const PlotBox& plot) {
  return graph.hovering == 1 && plot.left <= graph.hover_x && graph.hover_x <= plot.right &&
         plot.top <= graph.hover_y && graph.hover_y <= plot.axis_y;
}

int hovered_index(const Graph& graph, const GraphFrame& frame) {
  // A point owns its whole slot, so the 0.5 that x_of adds has no place here. With 10 pixels per
  // point and a start of 2.5, a pointer 12 pixels into the plot gives 3.7 and so index 3. The
  // result can be negative or past the end, and callers check it.
  double position = frame.ppp > 0 ? (graph.hover_x - frame.plot.left) / frame.ppp : 0;
  return trunc_to_int(std::floor(position + graph.view_start));
}

double hovered_value(const Graph& graph, const GraphFrame& frame) {
  const PlotBox& plot = frame.plot;
  // The top row stands for range.hi. In a plot 200 high showing 0..100, a pointer 50 pixels below
  // the top gives 100 - 0.25 * 100 = 75.
  double fraction = plot.height > 0 ? double(graph.hover_y - plot.top) / plot.height : 0;
  return frame.range.hi - fraction * (frame.range.hi - frame.range.lo);
}

int hovered_series(const Graph& graph, const GraphFrame& frame) {
  const int n = hovered_index(graph, frame);
  const double value = hovered_value(graph, frame);
  int nearest = -1;
  double nearest_distance = 0;
  for (size_t k = 0; k < graph.series.size(); ++k) {
    const GraphSeries& s = graph.series[k];
    // Candles are left out, and so are lines too short to have a point under the pointer.
    if (s.kind != SeriesKind::line || n < 0 || n >= point_count(s)) continue;
    const double at = line_value(s, n);
    if (std::isnan(at)) continue;
    const double distance = std::fabs(at - value);
    // The strict comparison keeps the earlier series when two are equally near.
    if (nearest < 0 || distance < nearest_distance) {
      nearest = int(k);
      nearest_distance = distance;
    }
  }
  return nearest;
}

std::vector<HoverMark> hover_marks(const Graph& graph, const GraphFrame& frame) {
  std::vector<HoverMark> marks;
  const int k = hovered_series(graph, frame);
  // With no line under the pointer there are no marks; otherwise just the nearest line's marks are
  // shown, and those outside the y range are dropped.
  if (k < 0) return marks;
  for (const GraphMark& mark : graph.series[size_t(k)].marks) {
    if (mark.value < frame.range.lo || mark.value > frame.range.hi) continue;
    marks.push_back({y_of(frame.plot, frame.range, mark.value), mark.color_rgb});
  }
  return marks;
}

ReadoutSample readout_sample(const Graph& graph, int n) {
  ReadoutSample sample;
  sample.index = n;
  // Without points there is no point n to name, even while old x labels remain.
  bool has_points = longest_series(graph) > 0;
  if (has_points && has_x_label(graph, n)) sample.label = x_label(graph, n);
  if (n < 0) return sample;
  for (const GraphSeries& s : graph.series) {
    // Series may differ in length; one that ends before n adds nothing to the read-out.
    if (n >= point_count(s)) continue;
    if (is_candle_kind(s)) {
      const Candle& c = s.candles[static_cast<size_t>(n)];
      sample.values += "  O " + format_value(c.open) + " H " + format_value(c.high) + " L " +
                       format_value(c.low) + " C " + format_value(c.close);
    } else if (const double v = line_value(s, n); !std::isnan(v)) {
      sample.values += "  " + s.name + " " + format_value(v);
    }
  }
  return sample;
}

std::string readout_text(const ReadoutSample& sample, double value) {
  // The parts bring their own leading blanks, so they can simply be joined, as in "9:30  v=101.5
  // O 100 H 102 L 99 C 101  MA(5) 100.4".
  return sample.label + "  v=" + format_value(value) + sample.values;
}

std::string readout_text(const Graph& graph, const GraphFrame& frame) {
  return readout_text(readout_sample(graph, hovered_index(graph, frame)),
                      hovered_value(graph, frame));
}

namespace {

// Drops bytes until the text and "..." fit; "" when not even that does.
std::string cut_to_width(const std::string& text, int room, const TextMetrics& m) {
  if (m.width(text) <= room) return text;
  std::string rest = text;
  while (!rest.empty() && m.width(rest + "...") > room) rest.pop_back();
  return rest.empty() && m.width("...") > room ? "" : rest + "...";
}

// The legend's geometry: the first baseline, the pitch, the swatch and text columns
// (from the plot's left) and the panel's padding around the text.
constexpr int legend_first_baseline = 22;
constexpr int legend_pitch = 16;
constexpr int legend_text_column = 32;
constexpr int legend_panel_column = 4;
constexpr int legend_padding = 2;

}  // namespace

LegendLayout legend_layout(const Graph& graph, const GraphFrame& frame, const TextMetrics& m) {
  LegendLayout legend;
  const PlotBox& plot = frame.plot;
  const int count = static_cast<int>(graph.series.size());
  const int first = graph.common.top + legend_first_baseline;
  // A slot fits when the panel still ends a pixel above the plot's bottom frame line.
  auto fits = [&](int k) {
    return first + legend_pitch * k + m.descent + legend_padding < plot.axis_y;
  };
  int slots = 0;
  while (slots < count && fits(slots)) ++slots;
  const int room = plot.right - legend_padding - (plot.left + legend_text_column);
  if (slots == 0 || room <= 0) return legend;

  // When not all series fit, the last slot is given up for the count of the rest: 10 series in 4
  // slots show 3 entries and "+7 more", and a single slot shows "+10 more".
  const int shown = slots < count ? slots - 1 : count;
  int widest = 0;
  auto add = [&](std::string text, bool swatch, Rgb color) {
    LegendEntry entry;
    entry.text = cut_to_width(text, room, m);
    entry.swatch = swatch;
    entry.color = color;
    // The baseline follows from the number of entries added so far, so the calls to `add` have to
    // come in display order.
    entry.baseline = first + legend_pitch * static_cast<int>(legend.entries.size());
    widest = std::max(widest, m.width(entry.text));
    legend.entries.push_back(std::move(entry));
  };
  for (int k = 0; k < shown; ++k)
    add(legend_text(graph.series[k]), true, graph.series[k].color_rgb);
  if (shown < count) add("+" + std::to_string(count - shown) + " more", false, {});

  legend.left = plot.left + legend_panel_column;
  legend.top = first - m.ascent - legend_padding;
  legend.right = std::min(plot.left + legend_text_column + widest + legend_padding + 2,
                          plot.right - 1);
  // back() is valid here: with at least one slot, either a series or the "more" line has been
  // added.
  legend.bottom = legend.entries.back().baseline + m.descent + legend_padding;
  return legend;
}

ReadoutBox readout_box(const PlotBox& plot, int hover_x, int text_width) {
  ReadoutBox box;
  // Two pixels clear of the plot frame on either side, as the box has on the right.
  box.width = std::max(0, std::min(text_width + 8, plot.width - 4));
  box.text_room = std::max(0, box.width - 8);
  // Prefers a place 12 pixels right of the pointer and slides left when the box would leave the
  // plot. In a plot from 50 to 392, a box 108 wide with the pointer at 350 starts at 282 instead
  // of 362. The left limit is applied last and so wins.
  box.x = std::max(std::min(hover_x + 12, plot.right - box.width - 2), plot.left + 2);
  return box;
}

// [SECTION] View and input: zoom, press, motion, release, keys

void zoom(Graph& graph, double factor, double anchor) {
  double L = longest_series(graph);
  if (L < 1) return;
  double g = visible_count(graph);
  // Shows at least 5 points. For a series of 3 this stores 5, which visible_count then reads as
  // the whole series.
  double c = std::max(5.0, std::min(factor * g, L));
  // Keeps the data position under the anchor in place. From a start of 0 with 48 visible, factor
  // 0.8 and anchor 0.5 give c = 38.4 and s = 24 - 19.2 = 4.8, so position 24 stays in the middle.
  double s = anchor * g + graph.view_start - anchor * c;
  s = std::min(s, L - c);
  // Clamped to 0 last, because L - c is negative when c was raised above L.
  s = std::max(s, 0.0);
  graph.view_count = c;
  graph.view_start = s;
  notify_view(graph);
}

bool on_press(Graph& graph, int x, int y, int mouse_button) {
  WidgetCommon& w = graph.common;
  if (!w.enabled || !hit_test(w, x, y)) return false;
  // Any press inside takes the focus, even with a button that is then reported as not consumed.
  w.focused = 1;
  PlotBox plot = plot_box(graph);
  // A press in the margins counts as one at the nearer plot edge, so a zoom from there holds that
  // edge still.
  double anchor = plot.width > 0 ? std::clamp(double(x - plot.left) / plot.width, 0.0, 1.0) : 0;
  switch (mouse_button) {
    // X reports wheel movement as presses of buttons 4 and 5.
    case 4:
      zoom(graph, 0.8, anchor);
      return true;
    case 5:
      zoom(graph, 1.25, anchor);
      return true;
    case 1:
      graph.dragging = 1;
      graph.drag_x = x;
      graph.drag_view_start = graph.view_start;
      return true;
    default:
      return false;
  }
}

bool on_motion(Graph& graph, int x, int y) {
  // Recorded before the drag test, so the hover position stays current during a drag too.
  graph.hovering = 1;
  graph.hover_x = x;
  graph.hover_y = y;
  const double ppp = pixels_per_point(graph, plot_box(graph));
  if (!graph.dragging || ppp <= 0) {
    show_hover(graph);
    return true;
  }
  const double before = graph.view_start;
  double L = longest_series(graph);
  double V = visible_count(graph);
  // Measured from where the drag began and not from the last motion, so truncation and clamping do
  // not add up. At 10 pixels per point, dragging from x = 200 to 150 moves the view 5 points on,
  // and returning to 200 restores it.
  double s = graph.drag_view_start + (graph.drag_x - x) / ppp;
  s = std::min(s, std::max(L - V, 0.0));
  s = std::max(s, 0.0);
  graph.view_start = s;
  notify_view(graph);
  // At either end of the series a drag may leave the view unmoved while the pointer still moves,
  // so the hover has to be shown from here.
  if (graph.view_start == before) show_hover(graph);
  return true;
}

bool on_leave(Graph& graph) {
  const bool was_hovering = graph.hovering == 1;
  // Cleared before show_hover, so the graph it receives no longer counts as hovered.
  graph.hovering = 0;
  if (was_hovering) show_hover(graph);
  return was_hovering;
}

bool on_release(Graph& graph, int mouse_button) {
  // There is no hit test, so a drag also ends when the button is released outside the graph.
  if (mouse_button != 1 || !graph.dragging) return false;
  graph.dragging = 0;
  return true;
}

bool on_key(Graph& graph, unsigned long keysym) {
  if (!graph.common.focused || !graph.common.enabled) return false;
  double L = longest_series(graph);
  double V = visible_count(graph);
  switch (keysym) {
    case keysym::plus:
    case keysym::equal:
      zoom(graph, 0.8, 0.5);
      return true;
    case keysym::minus:
      zoom(graph, 1.25, 0.5);
      return true;
    case keysym::upper_r:
    case keysym::lower_r:
    case keysym::home:
      graph.view_start = 0;
      // Stores the present length as a fixed count: if the series grow later, the view keeps this
      // many points until it is changed again.
      graph.view_count = L;
      if (graph.on_view_changed) graph.on_view_changed(0, L);
      return true;
    case keysym::left:
      // Moves by a tenth of what is visible, so the step on the screen is the same at any zoom.
      graph.view_start = std::max(graph.view_start - 0.1 * V, 0.0);
      notify_view(graph);
      return true;
    case keysym::right:
      // The inner max keeps the limit at 0 when everything is visible, so the view cannot move
      // then.
      graph.view_start = std::min(graph.view_start + 0.1 * V, std::max(L - V, 0.0));
      notify_view(graph);
      return true;
    default:
      return false;
  }
}
