#include <X11/Xlib.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "toolkit/render/boxes.h"
#include "toolkit/render/frame.h"
#include "toolkit/render/text_width.h"
#include "toolkit/render/style.h"
#include "toolkit/widgets/graph.h"

namespace {

struct Painter {
  const Graph& g;
  const Style& style;
  const TextMetrics& m;
  const GraphFrame& frame;
  Drawable target;

  Display* display() const { return g.common.display; }
  GC gc() const { return g.common.gc; }

  void foreground(Rgb color) const { XSetForeground(display(), gc(), pixel_of(g.common, color)); }
  void line_width(int width) const {
    XGCValues values;
    values.line_width = width;
    XChangeGC(display(), gc(), GCLineWidth, &values);
  }
  // Dashed lines of zero width without their last point (or back to solid one-pixel
  // lines): across and along the plot they set the very pixels one-pixel dashed lines
  // would, and the server draws them as thin lines, many times faster than as wide ones.
  void dashed_hairlines(bool on) const {
    XGCValues values;
    values.line_width = on ? 0 : 1;
    values.line_style = on ? LineOnOffDash : LineSolid;
    values.cap_style = on ? CapNotLast : CapButt;
    XChangeGC(display(), gc(), GCLineWidth | GCLineStyle | GCCapStyle, &values);
  }
  void line(int x0, int y0, int x1, int y1) const {
    XDrawLine(display(), target, gc(), x0, y0, x1, y1);
  }
  void text(int x, int baseline, const std::string& s) const {
    if (!style.font || s.empty()) return;
    XSetFont(display(), gc(), style.font->fid);
    XSetForeground(display(), gc(), style.text_color);
    XDrawString(display(), target, gc(), x, baseline, s.data(), static_cast<int>(s.size()));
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

// A missing point breaks the line; a run of a single point draws nothing, as a series of
// one point does.
void paint_line_series(const Painter& p, const GraphSeries& s, IndexRange visible) {
  std::vector<XPoint> points;
  p.foreground(s.color_rgb);
  p.line_width(2);
  auto draw_run = [&] {
    if (points.size() >= 2) {
      XDrawLines(p.display(), p.target, p.gc(), points.data(), static_cast<int>(points.size()),
                 CoordModeOrigin);
    }
    points.clear();
  };
  const int end = std::min(visible.end, point_count(s));
  for (int i = std::max(visible.first, 0); i < end; ++i) {
    const double v = line_value(s, i);
    if (std::isnan(v))
      draw_run();
    else
      points.push_back({to_short(p.X(i)), to_short(p.Y(v))});
  }
  draw_run();
  p.line_width(1);
}

// Filled rectangles rather than a polyline of two points a column: the envelope is the
// same, and the server fills them much faster than it strokes wide lines.
void paint_line_envelope(const Painter& p, const GraphSeries& s,
                         const std::vector<PlotColumn>& columns) {
  std::vector<XRectangle> strokes;
  for (const PixelRect& r : envelope_strokes(p.frame, line_envelope(s, columns))) {
    strokes.push_back({to_short(r.x0), to_short(r.y0), static_cast<unsigned short>(r.width()),
                       static_cast<unsigned short>(std::clamp(r.height(), 0, 65535))});
  }
  if (strokes.empty()) return;
  p.foreground(s.color_rgb);
  XFillRectangles(p.display(), p.target, p.gc(), strokes.data(), static_cast<int>(strokes.size()));
}

void paint_candle(const Painter& p, const GraphSeries& s, int i) {
  CandleShape c = candle_shape(p.g, p.frame, s.candles[i], i);
  p.foreground(c.up ? s.up_rgb : s.down_rgb);
  p.line(c.x, c.high_y, c.x, c.low_y);
  if (s.kind == SeriesKind::ohlc_bars) {
    p.line(c.x - c.tick, c.open_y, c.x, c.open_y);
    p.line(c.x, c.close_y, c.x + c.tick, c.close_y);
  } else {
    XFillRectangle(p.display(), p.target, p.gc(), c.body_x, c.body_y, c.body_width,
                   c.body_height);
  }
}

// Points of a view that starts or ends between two indices lie outside the plot; the
// clip keeps their lines and bars off the tick labels and the margins.
void clip_to_plot(const Painter& p) {
  const PlotBox& plot = p.frame.plot;
  XRectangle rect{to_short(plot.left), to_short(plot.top),
                  static_cast<unsigned short>(std::clamp(plot.width + 1, 0, 65535)),
                  static_cast<unsigned short>(std::clamp(plot.height + 1, 0, 65535))};
  XSetClipRectangles(p.display(), p.gc(), 0, 0, &rect, 1, Unsorted);
}

void paint_series(const Painter& p) {
  IndexRange visible = visible_indices(p.g);
  // Shared by every line: the points each column holds depend on the view alone.
  const std::vector<PlotColumn> columns = plot_columns(p.g, p.frame);
  clip_to_plot(p);
  for (const GraphSeries& s : p.g.series) {
    if (s.kind != SeriesKind::ohlc_bars && s.kind != SeriesKind::candlesticks) {
      if (dense_view(p.frame))
        paint_line_envelope(p, s, columns);
      else
        paint_line_series(p, s, visible);
      continue;
    }
    for (int i = std::max(visible.first, 0); i < visible.end; ++i) {
      if (static_cast<size_t>(i) >= s.candles.size()) break;
      paint_candle(p, s, i);
    }
  }
  XSetClipMask(p.display(), p.gc(), None);
}

void paint_x_axis(const Painter& p) {
  const PlotBox& plot = p.frame.plot;
  p.foreground(p.g.axis_rgb);
  p.line(plot.left, plot.axis_y, plot.right, plot.axis_y);
  for (int i : x_label_indices(p.g, p.frame)) {
    p.foreground(p.g.axis_rgb);
    p.line(p.X(i), plot.axis_y, p.X(i), plot.axis_y + 4);
    const std::string label = x_label(p.g, i);
    p.text(p.X(i) - p.m.width(label) / 2, plot.axis_y + 16, label);
  }
  p.foreground(p.g.axis_rgb);
  if (plot.width > 0 && plot.height > 0)
    XDrawRectangle(p.display(), p.target, p.gc(), plot.left, plot.top, plot.width,
                   plot.height);
}

// On a panel of the chart's background, so that no series line crosses the texts.
void paint_legend(const Painter& p) {
  LegendLayout legend = legend_layout(p.g, p.frame, p.m);
  if (legend.entries.empty()) return;
  const int width = legend.right - legend.left;
  const int height = legend.bottom - legend.top;
  p.foreground(p.g.bg_rgb);
  XFillRectangle(p.display(), p.target, p.gc(), legend.left, legend.top, width, height);
  p.foreground(p.g.grid_rgb);
  XDrawRectangle(p.display(), p.target, p.gc(), legend.left, legend.top, width - 1,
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

// The strips of the picture a hover covers: its two lines and the read-out box, a pixel
// more all round, and the read-out's glyphs wherever the font puts them.
std::vector<PixelRect> hover_areas(const Graph& g, const PlotBox& plot, const HoverLook& look,
                                   const TextMetrics& m) {
  if (!look.shown) return {};
  std::vector<PixelRect> areas = {{look.x - 1, plot.top - 1, look.x + 2, plot.axis_y + 2},
                                  {plot.left - 1, look.y - 1, plot.right + 2, look.y + 2}};
  for (const HoverMark& mark : look.marks) areas.push_back({plot.left - 1, mark.y - 1, plot.right + 2, mark.y + 2});
  if (look.box.width > 0) {
    const int top = g.common.top;
    areas.push_back({look.box.x - 1, std::min(top + 11, top + 23 - m.ascent),
                     look.box.x + look.box.width + 2, std::max(top + 30, top + 26 + m.descent)});
  }
  return areas;
}

// Where the crosshair and read-out go for the hover now; the read-out's sample texts are
// formatted again only when the hovered point has changed.
HoverLook hover_look(Graph& g, const GraphFrame& frame, const Style& style, const TextMetrics& m) {
  HoverLook look;
  if (!crosshair_shown(g, frame.plot)) return look;
  look.shown = true;
  look.x = g.hover_x;
  look.y = g.hover_y;
  look.marks = hover_marks(g, frame);
  ReadoutSample& sample = g.picture.readout;
  const int n = hovered_index(g, frame);
  if (sample.index != n) sample = readout_sample(g, n);
  look.text = readout_text(sample, hovered_value(g, frame));
  const int width = m.width(look.text);
  look.box = readout_box(frame.plot, g.hover_x, width);
  if (look.box.width <= 0) {
    look.text.clear();
  } else if (look.box.text_room < width) {
    look.text = fit_text(style, look.text, look.box.text_room);
  }
  return look;
}

void paint_hover(const Painter& p, const HoverLook& look) {
  if (!look.shown) return;
  const Graph& g = p.g;
  const PlotBox& plot = p.frame.plot;
  p.dashed_hairlines(true);
  for (const HoverMark& mark : look.marks) {
    p.foreground(mark.color);
    p.line(plot.left, mark.y, plot.right, mark.y);
  }
  p.foreground(g.axis_rgb);
  p.line(look.x, plot.top, look.x, plot.axis_y);
  p.line(plot.left, look.y, plot.right, look.y);
  // The read-out's box: its one-pixel outline as the whole box filled in the lines'
  // colour, then its inside; a fill takes no line style, so the colour changes once less.
  const int y = g.common.top + 12;
  const int width = look.box.width;
  if (width > 0) XFillRectangle(p.display(), p.target, p.gc(), look.box.x, y, unsigned(width) + 1, 17);
  p.dashed_hairlines(false);
  if (width <= 0) return;
  p.foreground(g.bg_rgb);
  XFillRectangle(p.display(), p.target, p.gc(), look.box.x + 1, y + 1, unsigned(width) - 1, 15);
  p.text(look.box.x + 4, g.common.top + 24, look.text);
}

// Keeps what the target now holds of the graph's box, the hover aside, for show_hover.
void take_picture(Graph& g, Drawable target, const GraphFrame& frame) {
  const WidgetCommon& w = g.common;
  GraphPicture& picture = g.picture;
  // The outline is drawn on the box's right and bottom edges too.
  const PixelRect area{w.left, w.top, w.right + 1, w.bottom + 1};
  picture.valid = false;
  if (area.empty()) return;
  if (picture.display != w.display || picture.area.width() != area.width() ||
      picture.area.height() != area.height()) {
    if (picture.display == w.display && picture.pixmap) XFreePixmap(w.display, picture.pixmap);
    picture.display = w.display;
    picture.pixmap = XCreatePixmap(w.display, target, unsigned(area.width()),
                                   unsigned(area.height()),
                                   unsigned(DefaultDepth(w.display, DefaultScreen(w.display))));
  }
  picture.area = area;
  XCopyArea(w.display, target, picture.pixmap, w.gc, area.x0, area.y0,
            unsigned(area.width()), unsigned(area.height()), 0, 0);
  picture.valid = true;
  picture.layout = frame;
  picture.readout = {};
}

}  // namespace

void paint(Graph& graph) { paint(graph, graph.common.window); }

void paint(Graph& graph, Drawable target) {
  WidgetCommon& w = graph.common;
  if (!w.visible) return;
  Style style = resolve_style(w);
  TextMetrics m = text_metrics(style);
  reset_drawing_state(w);

  XSetForeground(w.display, w.gc, pixel_of(w, graph.bg_rgb));
  fill_panel(w.display, target, w.gc, style, w.left, w.top, w.right, w.bottom, graph.bg_rgb,
             true, 1.0, true);
  GraphFrame frame = layout_graph(graph, m);
  Painter p{graph, style, m, frame, target};
  paint_y_grid(p);
  paint_series(p);
  paint_x_axis(p);
  paint_legend(p);
  // The outline lies on the box's edges, the hover inside the plot: in either order they
  // give the same pixels, and this one leaves the picture without the hover.
  XSetForeground(w.display, w.gc, style.outline_color);
  if (panel_drawn_smooth)
    panel_drawn_smooth = false;
  else
    XDrawRectangle(w.display, target, w.gc, w.left, w.top, box_width(w), box_height(w));
  take_picture(graph, target, frame);
  graph.picture.hover = hover_look(graph, frame, style, m);
  paint_hover(p, graph.picture.hover);
  XFlush(w.display);
}

void show_hover(Graph& graph) {
  WidgetCommon& w = graph.common;
  GraphPicture& picture = graph.picture;
  if (!w.visible || !picture.valid || picture.display != w.display ||
      picture.area != PixelRect{w.left, w.top, w.right + 1, w.bottom + 1}) {
    return;
  }
  Style style = resolve_style(w);
  TextMetrics m = text_metrics(style);
  const GraphFrame& frame = picture.layout;
  HoverLook now = hover_look(graph, frame, style, m);
  if (now == picture.hover) return;
  const std::vector<PixelRect> old_areas = hover_areas(graph, frame.plot, picture.hover, m);
  std::vector<PixelRect> areas = old_areas;
  for (const PixelRect& area : hover_areas(graph, frame.plot, now, m)) areas.push_back(area);
  repaint_areas(w.display, w.window, areas, [&](Drawable target) {
    reset_drawing_state(w);
    for (const PixelRect& area : old_areas) {
      XCopyArea(w.display, picture.pixmap, target, w.gc, area.x0 - picture.area.x0,
                area.y0 - picture.area.y0, unsigned(area.width()), unsigned(area.height()),
                area.x0, area.y0);
    }
    paint_hover(Painter{graph, style, m, frame, target}, now);
  });
  picture.hover = std::move(now);
}
