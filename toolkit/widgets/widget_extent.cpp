#include "toolkit/widgets/widget_extent.h"

#include <algorithm>

#include "toolkit/render/shape_extent.h"

namespace {

// Room for glyph bearings and wide lines around what the layout says.
constexpr int slack = 2;
// Far beyond any window: for drawing whose horizontal reach is not worth computing.
constexpr int unbounded = 1 << 15;

PixelRect box_of(const WidgetCommon& w) { return {w.left, w.top, w.right, w.bottom}; }

PixelRect padded(const PixelRect& r) { return grown(r, slack, slack, slack, slack); }

PixelRect text_rect(int x, int top, int width, int height) {
  return padded({x, top, x + std::max(width, 0), top + std::max(height, 0)});
}

}  // namespace

PixelRect ink_extent(const Label& label) {
  const WidgetCommon& w = label.common;
  if (!w.visible) return {};
  const TextMetrics m = widget_metrics(w);
  const LabelLayout layout = label_layout(label, m);
  PixelRect ink = padded(box_of(w));
  for (const LabelLine& line : layout.lines) {
    ink = bounding(ink, text_rect(line.x, line.top, m.width(line.text), layout.line_height));
  }
  const LabelHighlight& h = layout.highlight;
  if (h.shown) ink = bounding(ink, text_rect(h.x, h.y, h.width, h.height));
  return ink;
}

PixelRect ink_extent(const Button& button) {
  const WidgetCommon& w = button.common;
  if (!w.visible) return {};
  // The caption is fitted inside the box, the focus ring drawn inside it.
  return shape_extent(box_of(w), 1.0);
}

PixelRect ink_extent(const TextEntry& entry) {
  const WidgetCommon& w = entry.common;
  if (!w.visible) return {};
  const TextMetrics m = widget_metrics(w);
  PixelRect ink = shape_extent(box_of(w), 0.5);
  const int origin = entry_origin(entry, m);
  for (const EntryGlyph& glyph : entry_glyphs(entry, m)) {
    const int width = prefix_width(entry, glyph.index + 1, m) - prefix_width(entry, glyph.index, m);
    ink = bounding(ink, text_rect(glyph.x, w.top, width, box_height(w)));
  }
  if (w.text.empty() && !entry.placeholder.empty()) {
    ink = bounding(ink, text_rect(origin, w.top, m.width(entry.placeholder), box_height(w)));
  }
  const int caret_x = origin + prefix_width(entry, entry.caret, m) - entry.scroll_x;
  return bounding(ink, text_rect(caret_x, w.top, 1, box_height(w)));
}

PixelRect ink_extent(const Graph& graph) {
  const WidgetCommon& w = graph.common;
  if (!w.visible) return {};
  return bounding(shape_extent(box_of(w), 1.0), graph_content_extent(graph));
}

PixelRect graph_content_extent(const Graph& graph) {
  const WidgetCommon& w = graph.common;
  if (!w.visible) return {};
  const TextMetrics m = widget_metrics(w);
  // The frame rectangle drawn when the panel is not smooth is on the box's edges.
  const PixelRect ink = padded(box_of(w));
  // Points, x labels and the read-out may be placed left or right of the plot; the legend
  // grows downwards with the number of series; values outside the y range are drawn
  // above or below it.
  const PlotBox plot = plot_box(graph);
  const YRange range = y_range(graph);
  int low = w.top, high = w.bottom;
  auto reach = [&](double value) {
    if (range.hi == range.lo) return;
    const int y = y_of(plot, range, value);
    low = std::min(low, y);
    high = std::max(high, y);
  };
  for (const GraphSeries& s : graph.series) {
    for (double v : s.values) reach(v);
    for (const Candle& c : s.candles) {
      reach(c.high);
      reach(c.low);
    }
  }
  if (!graph.series.empty()) {
    const int last_baseline = w.top + 22 + 16 * int(graph.series.size() - 1);
    high = std::max(high, last_baseline + (m.has_font ? m.descent : 0));
  }
  return bounding(ink, padded({-unbounded, low, unbounded, high}));
}

std::vector<PixelRect> graph_hover_ink(const Graph& graph) {
  const WidgetCommon& w = graph.common;
  if (!w.visible) return {};
  const TextMetrics m = widget_metrics(w);
  const PlotBox plot = painted_plot_box(graph, m);
  if (!crosshair_shown(graph, plot)) return {};
  // The read-out's box: 16 rows below top + 12, its text's baseline at top + 24, and
  // anywhere across the plot.
  const int band_top = std::min(w.top + 12, w.top + 24 - (m.has_font ? m.ascent : 0));
  const int band_bottom = std::max(w.top + 29, w.top + 25 + (m.has_font ? m.descent : 0));
  return {padded({graph.hover_x, plot.top, graph.hover_x + 1, plot.axis_y + 1}),
          padded({plot.left, graph.hover_y, plot.right + 1, graph.hover_y + 1}),
          padded({plot.left, band_top, plot.right + 1, band_bottom})};
}

PixelRect ink_extent(const ListView& list) {
  const WidgetCommon& w = list.common;
  if (!w.visible) return {};
  PixelRect body = box_of(w);
  if (list.view_mode == 3) {
    // The header cells are laid from the columns and may run past the box.
    for (size_t j = 0; j < list.columns.size(); ++j) {
      const int left = column_left(list, j);
      body = bounding(body, {left, w.top + 1, left + list.columns[j].width, w.top + list.header_height});
    }
    return shape_extent(body, 1.0);
  }
  // The other modes draw item texts unshortened.
  const PixelRect shapes = shape_extent(body, 1.0);
  return bounding(shapes, {-unbounded, shapes.y0, unbounded, shapes.y1});
}
