#pragma once
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/render/pixel_rect.h"
#include "toolkit/render/rgb.h"
#include "toolkit/widgets/rolling_series.h"
#include "toolkit/widgets/widget_common.h"

// A chart of line, OHLC-bar and candlestick series over a shared point index, with a
// zoomable, pannable view window (`view_start`, `view_count`).
struct Candle {
  double open = 0;
  double high = 0;
  double low = 0;
  double close = 0;
};

// Line series draw `values`, or the points of `rolling` when it is set; the two candle
// kinds draw `candles`. A line with more points in view than the plot has pixel columns
// is drawn as its envelope: each column spans the lowest to the highest of its points.
enum class SeriesKind : int { line = 0, ohlc_bars = 1, candlesticks = 2 };

// A level of a series' own, as a limit it must stay under: a thin dashed line across the
// plot while the pointer is on that series.
struct GraphMark {
  double value = 0;
  Rgb color_rgb;
};

struct GraphSeries {
  std::string name;
  Rgb color_rgb;
  SeriesKind kind = SeriesKind::line;
  std::vector<double> values;
  const RollingSeries* rolling = nullptr;  // kept by the owner; see rolling_series.h
  std::vector<Candle> candles;
  Rgb up_rgb{0, 150, 0};
  Rgb down_rgb{200, 30, 30};
  std::vector<GraphMark> marks;  // of a line series
};

// Truncation toward zero that stays defined for huge, infinite or NaN inputs. The cast
// itself truncates once the value is in range: no std::trunc, which at -Os is a call into
// the maths library.
inline int trunc_to_int(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -1e9, 1e9));
}

struct PlotBox {
  int left = 0, top = 0, width = 0, height = 0;
  int right = 0, axis_y = 0;
};

struct YRange {
  double lo = 0;
  double hi = 1;
};

// The indices a paint visits: from `first` up to, not including, `end`.
struct IndexRange {
  int first = 0;
  int end = 0;
};

// Everything one paint places, computed before drawing.
struct GraphFrame {
  YRange range;
  std::vector<double> ticks;
  PlotBox plot;
  double ppp = 0;  // pixels per point
};

// The points of a dense view that fall in one pixel column x of the plot: first .. end - 1.
struct PlotColumn {
  int x = 0;
  int first = 0, end = 0;
};

// What one line shows in a pixel column of its envelope.
struct EnvelopeColumn {
  int x = 0;
  MinMax values;  // empty where the column holds only missing points
};

// Where one bar or candle goes (index i of a bar or candle series).
struct CandleShape {
  bool up = true;  // close >= open
  int x = 0, high_y = 0, low_y = 0;
  int tick = 0, open_y = 0, close_y = 0;  // bars
  int body_x = 0, body_y = 0, body_width = 0, body_height = 0;  // candles
};

// One line of the legend at its baseline: a swatch in `color` and the text, or, for the
// closing "+N more", the text alone.
struct LegendEntry {
  std::string text;
  bool swatch = true;
  Rgb color;
  int baseline = 0;
};

// The legend's entries and the panel behind them, all inside the plot.
struct LegendLayout {
  std::vector<LegendEntry> entries;  // empty: no legend, no panel
  int left = 0, top = 0, right = 0, bottom = 0;  // the panel, right and bottom exclusive
};

// The read-out box (16 high at the graph's top + 12) and the room its text gets.
struct ReadoutBox {
  int x = 0;
  int width = 0;
  int text_room = 0;
  friend bool operator==(const ReadoutBox&, const ReadoutBox&) = default;
};

// What the read-out says of the hovered point n alone: its x label and the series' values
// there (the y value under the pointer goes between the two).
struct ReadoutSample {
  int index = INT_MIN;
  std::string label, values;
};

// A mark of the hovered series as drawn: its row of the plot.
struct HoverMark {
  int y = 0;
  Rgb color;
  friend bool operator==(const HoverMark&, const HoverMark&) = default;
};

// The crosshair and read-out as drawn; nothing while the crosshair is not shown.
struct HoverLook {
  bool shown = false;
  int x = 0, y = 0;
  std::string text;  // fitted to the box
  ReadoutBox box;
  std::vector<HoverMark> marks;  // of the series under the pointer, inside the plot
  friend bool operator==(const HoverLook&, const HoverLook&) = default;
};

// What the last paint left for the pointer's hover: a picture of the graph's box as painted
// without the crosshair and read-out, the layout it was painted with, and the hover drawn
// over it. A hover then puts back the picture's strips under the old crosshair and
// read-out and draws the new ones, instead of painting everything again. A copy of a
// graph has none until its first paint.
struct GraphPicture {
  Display* display = nullptr;
  Pixmap pixmap = 0;
  PixelRect area;  // the part of the drawable it holds, at the pixmap's (0, 0)
  bool valid = false;
  GraphFrame layout;
  HoverLook hover;
  ReadoutSample readout;  // of the point hovered last

  GraphPicture() = default;
  GraphPicture(const GraphPicture&) {}
  GraphPicture(GraphPicture&&) = default;
  // Keeps its own pixmap, which no longer holds this graph's picture.
  GraphPicture& operator=(const GraphPicture&) {
    valid = false;
    return *this;
  }
  GraphPicture& operator=(GraphPicture&&) = default;
};

struct Graph {
  WidgetCommon common;
  std::vector<GraphSeries> series;
  std::vector<std::string> x_labels;
  // When set, the label of every point instead of `x_labels`, asked for only the labels
  // drawn: the axis's and the read-out's.
  std::function<std::string(int index)> x_label_of;
  // When set, the number of point 0 among all the points of a chart that scrolls (a
  // rolling series' first_number()): the labelled points are then those whose number is a
  // multiple of the label step, so that labels travel with their points as older ones drop
  // out. Unset, the labels count from the view's first point.
  std::optional<std::int64_t> x_label_anchor;
  double view_start = 0;
  double view_count = 0;  // 0 or less, or more than the longest series: all points
  unsigned char auto_y = 1;
  double y_min = 0;
  double y_max = 1.0;
  int min_left_margin = 56;
  int left_margin = 56;  // as computed by the last paint; the input operations use it
  int bottom_margin = 20;
  unsigned char dragging = 0;
  int drag_x = 0;
  double drag_view_start = 0;
  unsigned char hovering = 0;
  int hover_x = 0, hover_y = 0;
  Rgb bg_rgb{255, 255, 255};
  Rgb grid_rgb{225, 225, 225};
  Rgb axis_rgb{150, 150, 150};
  ViewCallback on_view_changed;
  GraphPicture picture;
};

/* Construction (with the demonstration series) */
Graph make_graph(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                 int y, int width, int height);
Graph* new_graph(Display* display, int screen, Window window, GC gc, StyleSet* styles, int x,
                 int y, int width, int height);
void add_series(Graph& graph, std::string name, Rgb color, std::vector<double> values);
// A line over points the owner keeps appending to; see rolling_series.h.
void add_rolling_series(Graph& graph, std::string name, Rgb color, const RollingSeries* points);

/* View */
void zoom(Graph& graph, double factor, double anchor);

/* Events (true when consumed) */
bool on_press(Graph& graph, int x, int y, int mouse_button);
// A motion that pans the view leaves the repaint to the owner, as any change does; any
// other motion paints the crosshair where it has moved (see GraphPicture).
bool on_motion(Graph& graph, int x, int y);
// The pointer left the window: no position is known any more, so no crosshair shows
// until the next motion; it is painted away. True when a position was known.
bool on_leave(Graph& graph);
bool on_release(Graph& graph, int mouse_button);
bool on_key(Graph& graph, unsigned long keysym);

/* Painting */
// Into its window; the second form into another drawable (a frame's back buffer).
void paint(Graph& graph);
void paint(Graph& graph, Drawable target);
// An x label centred on a point near the plot's end runs past the box's side.
inline PixelRect paint_reach(const Graph& graph) { return row_reach(graph.common); }
// Shows the crosshair and read-out where the hover puts them now, over the picture the
// last paint left; nothing when they look as drawn, or without a picture.
void show_hover(Graph& graph);

/* Points */
int point_count(const GraphSeries& series);  // values, rolling points or candles
// Of a line series, index i < point_count.
double line_value(const GraphSeries& series, int i);
// Of a line series over first .. end - 1, clipped to its points; missing points left out.
MinMax line_range(const GraphSeries& series, int first, int end);

/* Quantities */
int longest_series(const Graph& graph);  // L
double visible_count(const Graph& graph);  // V
PlotBox plot_box(const Graph& graph);
// The plot box the next paint lays out: with the left margin its ticks call for, not the
// one the last paint left in the record.
PlotBox painted_plot_box(const Graph& graph, const TextMetrics& m);
double pixels_per_point(const Graph& graph, const PlotBox& plot);
IndexRange visible_indices(const Graph& graph);
int x_of(const Graph& graph, const PlotBox& plot, double ppp, int index);
// Inline: an envelope places two rows a pixel column for every line.
inline int y_of(const PlotBox& plot, const YRange& range, double value) {
  return plot.top + trunc_to_int(plot.height * (range.hi - value) / (range.hi - range.lo));
}
CandleShape candle_shape(const Graph& graph, const GraphFrame& frame, const Candle& candle,
                         int index);

/* Envelopes of dense views */
// Fewer than one pixel per point: lines are drawn as envelopes.
bool dense_view(const GraphFrame& frame);
// The pixel columns the visible points fall in, left to right, each with its points
// (those whose X(i) is that column); empty unless the view is dense.
std::vector<PlotColumn> plot_columns(const Graph& graph, const GraphFrame& frame);
// The line's lowest and highest value in each of those columns while it has points there.
std::vector<EnvelopeColumn> line_envelope(const GraphSeries& series,
                                          const std::vector<PlotColumn>& columns);
// What paints the envelope: per column a stroke two pixels wide, as the lines are, over
// the column's pixels x - 1 and x and the rows of its values, one more above so that a
// flat line is as thick as a drawn one; stretched to meet the previous column's rows, so
// that the line stays joined. A gap (an empty column) breaks the join.
std::vector<PixelRect> envelope_strokes(const GraphFrame& frame,
                                        const std::vector<EnvelopeColumn>& envelope);

/* Axes */
YRange y_range(const Graph& graph);
double tick_step(double lo, double hi);
std::vector<double> tick_values(double lo, double hi);
int compute_left_margin(const Graph& graph, const std::vector<double>& ticks,
                        const TextMetrics& m);
// Writes `left_margin`, then places the plot with it.
GraphFrame layout_graph(Graph& graph, const TextMetrics& m);
// Indices that get an x label (and a tick), thinned by the label step (counted from the
// view's first point, or by x_label_anchor); only those whose point lies inside the plot,
// so that a fractional view start puts none over the margins.
std::vector<int> x_label_indices(const Graph& graph, const GraphFrame& frame);
int x_label_step(int plot_width, double visible);

/* Texts */
// The label of point i from x_label_of or x_labels; whether there is one.
bool has_x_label(const Graph& graph, int index);
std::string x_label(const Graph& graph, int index);
// Fixed with 2 decimals, trailing zeros and then a trailing '.' removed.
std::string format_value(double v);
// format_value, except that a tick rounding to zero reads "0", never "-0".
std::string tick_label(double v);
std::string legend_text(const GraphSeries& series);
// The entries at their baselines top + 22 + 16k while they fit inside the plot; when not
// all do, the last slot says "+N more" for the rest. Texts wider than the plot are cut.
LegendLayout legend_layout(const Graph& graph, const GraphFrame& frame, const TextMetrics& m);
bool crosshair_shown(const Graph& graph, const PlotBox& plot);
// The point n under the pointer, and the y value there.
int hovered_index(const Graph& graph, const GraphFrame& frame);
double hovered_value(const Graph& graph, const GraphFrame& frame);
// The line series under the pointer: of those with a value at the hovered point, the one
// nearest the value there; -1 for none.
int hovered_series(const Graph& graph, const GraphFrame& frame);
// Where the hovered series' marks go: those inside the plot.
std::vector<HoverMark> hover_marks(const Graph& graph, const GraphFrame& frame);
ReadoutSample readout_sample(const Graph& graph, int index);
std::string readout_text(const Graph& graph, const GraphFrame& frame);
std::string readout_text(const ReadoutSample& sample, double value);
// Right of the pointer, shifted left near the plot's right end and right near its left
// end so that it stays inside the plot; narrowed to the plot when the text is wider.
ReadoutBox readout_box(const PlotBox& plot, int hover_x, int text_width);

/* Demonstration content */
std::vector<Candle> demo_candles();
std::vector<double> moving_average(const std::vector<Candle>& candles, int points);
std::vector<std::string> demo_x_labels();
