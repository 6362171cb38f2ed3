#include <X11/Xlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/render/boxes.h"
#include "toolkit/render/frame_canvas.h"
#include "toolkit/render/text_width.h"
#include "toolkit/render/style.h"
#include "toolkit/widgets/graph.h"

namespace {

struct Painter {
  Graph& g;
  const Style& style;
  const TextMetrics& m;
  const GraphFrame& frame;

  Display* display() const { return g.common.display; }
  Window window() const { return g.common.window; }
  GC gc() const { return g.common.gc; }

  void foreground(Rgb color) const { XSetForeground(display(), gc(), pixel_of(g.common, color)); }
  void line_width(int width) const {
    XGCValues values;
    values.line_width = width;
    XChangeGC(display(), gc(), GCLineWidth, &values);
  }
  void line_style(int style_value) const {
    XGCValues values;
    values.line_style = style_value;
    XChangeGC(display(), gc(), GCLineStyle, &values);
  }
  // Whether drawing within the box from (x0, y0) to (x1, y1), ends included and lines
  // up to two pixels wide, can show in this frame.
  bool reaches(int x0, int y0, int x1, int y1) const {
    return frame_reaches({std::min(x0, x1) - 2, std::min(y0, y1) - 2, std::max(x0, x1) + 3,
                          std::max(y0, y1) + 3});
  }
  void line(int x0, int y0, int x1, int y1) const {
    if (reaches(x0, y0, x1, y1)) XDrawLine(display(), window(), gc(), x0, y0, x1, y1);
  }
  void text(int x, int baseline, const std::string& s) const {
    if (!style.font || s.empty()) return;
    XSetFont(display(), gc(), style.font->fid);
    XSetForeground(display(), gc(), style.text_color);
    // Glyphs may reach past their advance and the font's ascent; never by its height.
    const int height = style.font->ascent + style.font->descent;
    if (!reaches(x - height, baseline - style.font->ascent - height, x + m.width(s) + height,
                 baseline + style.font->descent + height)) {
      return;
    }
    XDrawString(display(), window(), gc(), x, baseline, s.data(), static_cast<int>(s.size()));
  }
  int X(int i) const { return x_of(g, frame.plot, frame.ppp, i); }
  int Y(double v) const { return y_of(frame.plot, frame.range, v); }
};

short to_short(int v) { return static_cast<short>(std::clamp(v, -32768, 32767)); }

void paint_y_grid(const Painter& p) {
  const PlotBox& plot = p.frame.plot;
  for (double v : p.frame.ticks) {
    p.foreground(p.g.grid_rgb);
    p.line(plot.left, p.Y(v), plot.right, p.Y(v));
    std::string label = tick_label(v);
    p.text(plot.left - p.m.width(label) - 6, p.Y(v) + 4, label);
  }
}

void paint_line_series(const Painter& p, const GraphSeries& s, IndexRange visible) {
  std::vector<XPoint> points;
  for (int i = std::max(visible.first, 0); i < visible.end; ++i) {
    if (static_cast<size_t>(i) >= s.values.size()) break;
    points.push_back({to_short(p.X(i)), to_short(p.Y(s.values[i]))});
  }
  if (points.size() < 2) return;
  p.foreground(s.color_rgb);
  p.line_width(2);
  XDrawLines(p.display(), p.window(), p.gc(), points.data(), static_cast<int>(points.size()),
             CoordModeOrigin);
  p.line_width(1);
}

void paint_candle(const Painter& p, const GraphSeries& s, int i) {
  CandleShape c = candle_shape(p.g, p.frame, s.candles[i], i);
  p.foreground(c.up ? s.up_rgb : s.down_rgb);
  p.line(c.x, c.high_y, c.x, c.low_y);
  if (s.kind == SeriesKind::ohlc_bars) {
    p.line(c.x - c.tick, c.open_y, c.x, c.open_y);
    p.line(c.x, c.close_y, c.x + c.tick, c.close_y);
  } else {
    XFillRectangle(p.display(), p.window(), p.gc(), c.body_x, c.body_y, c.body_width,
                   c.body_height);
  }
}

// Points of a view that starts or ends between two indices lie outside the plot; the
// clip keeps their lines and bars off the tick labels and the margins.
void clip_to_plot(const Painter& p) {
  const PlotBox& plot = p.frame.plot;
  const PixelRect rect{plot.left, plot.top, plot.left + std::max(plot.width + 1, 0),
                       plot.top + std::max(plot.height + 1, 0)};
  clip_to_frame(p.display(), p.gc(), &rect);
}

void paint_series(const Painter& p) {
  IndexRange visible = visible_indices(p.g);
  clip_to_plot(p);
  for (const GraphSeries& s : p.g.series) {
    if (s.kind != SeriesKind::ohlc_bars && s.kind != SeriesKind::candlesticks) {
      paint_line_series(p, s, visible);
      continue;
    }
    for (int i = std::max(visible.first, 0); i < visible.end; ++i) {
      if (static_cast<size_t>(i) >= s.candles.size()) break;
      paint_candle(p, s, i);
    }
  }
  clip_to_frame(p.display(), p.gc());
}

void paint_x_axis(const Painter& p) {
  const PlotBox& plot = p.frame.plot;
  p.foreground(p.g.axis_rgb);
  p.line(plot.left, plot.axis_y, plot.right, plot.axis_y);
  for (int i : x_label_indices(p.g, p.frame)) {
    p.foreground(p.g.axis_rgb);
    p.line(p.X(i), plot.axis_y, p.X(i), plot.axis_y + 4);
    const std::string& label = p.g.x_labels[i];
    p.text(p.X(i) - p.m.width(label) / 2, plot.axis_y + 16, label);
  }
  p.foreground(p.g.axis_rgb);
  if (plot.width > 0 && plot.height > 0)
    XDrawRectangle(p.display(), p.window(), p.gc(), plot.left, plot.top, plot.width,
                   plot.height);
}

// On a panel of the chart's background, so that no series line crosses the texts.
void paint_legend(const Painter& p) {
  LegendLayout legend = legend_layout(p.g, p.frame, p.m);
  if (legend.entries.empty()) return;
  const int width = legend.right - legend.left;
  const int height = legend.bottom - legend.top;
  p.foreground(p.g.bg_rgb);
  XFillRectangle(p.display(), p.window(), p.gc(), legend.left, legend.top, width, height);
  p.foreground(p.g.grid_rgb);
  XDrawRectangle(p.display(), p.window(), p.gc(), legend.left, legend.top, width - 1,
                 height - 1);
  int left = p.frame.plot.left;
  for (const LegendEntry& entry : legend.entries) {
    if (entry.swatch) {
      p.foreground(entry.color);
      p.line_width(2);
      p.line(left + 8, entry.baseline - 4, left + 26, entry.baseline - 4);
      p.line_width(1);
    }
    p.text(left + 32, entry.baseline, entry.text);
  }
}

void paint_readout(const Painter& p) {
  const Graph& g = p.g;
  const PlotBox& plot = p.frame.plot;
  if (!crosshair_shown(g, plot)) return;
  p.foreground(g.axis_rgb);
  p.line_style(LineOnOffDash);
  p.line(g.hover_x, plot.top, g.hover_x, plot.axis_y);
  p.line(plot.left, g.hover_y, plot.right, g.hover_y);
  p.line_style(LineSolid);

  std::string text = readout_text(g, p.frame);
  ReadoutBox box = readout_box(plot, g.hover_x, p.m.width(text));
  if (box.width <= 0) return;
  if (box.text_room < p.m.width(text)) text = fit_text(p.style, text, box.text_room);
  int y = g.common.top + 12;
  p.foreground(g.bg_rgb);
  XFillRectangle(p.display(), p.window(), p.gc(), box.x, y, box.width, 16);
  p.foreground(g.axis_rgb);
  XDrawRectangle(p.display(), p.window(), p.gc(), box.x, y, box.width, 16);
  p.text(box.x + 4, g.common.top + 24, text);
}

}  // namespace

void paint(Graph& graph) {
  WidgetCommon& w = graph.common;
  if (!w.visible) return;
  Style style = resolve_style(w);
  TextMetrics m = text_metrics(style);
  reset_drawing_state(w);

  XSetForeground(w.display, w.gc, pixel_of(w, graph.bg_rgb));
  fill_panel(w.display, w.window, w.gc, style, w.left, w.top, w.right, w.bottom, graph.bg_rgb,
             true, 1.0, true);
  GraphFrame frame = layout_graph(graph, m);
  Painter p{graph, style, m, frame};
  paint_y_grid(p);
  paint_series(p);
  paint_x_axis(p);
  paint_legend(p);
  paint_readout(p);

  XSetForeground(w.display, w.gc, style.outline_color);
  if (panel_drawn_smooth)
    panel_drawn_smooth = false;
  else
    XDrawRectangle(w.display, w.window, w.gc, w.left, w.top, box_width(w), box_height(w));
  XFlush(w.display);
}
