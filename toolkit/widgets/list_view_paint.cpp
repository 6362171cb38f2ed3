/*
 * Paints a list view in layers: the ground and outline first, then the items of the current view
 * mode, then the scroll position mark. paint() works out the style, font metrics and selection
 * colour once and passes them in a Painter to one of three mode painters, which ask the list's
 * geometry functions where things go. They all draw through the widget's one GC, so a step sets
 * the foreground it needs, and the line width a sparkline changes is put back for the row
 * separators that follow.
 */
#include <X11/Xlib.h>

#include <algorithm>
#include <string>
#include <vector>

#include "toolkit/render/boxes.h"
#include "toolkit/render/frame.h"
#include "toolkit/render/style.h"
#include "toolkit/render/theme.h"
#include "toolkit/widgets/list_view.h"

namespace {

// `style` and `m` refer to locals of paint(), so a Painter must not outlive that call. Drawing
// goes to `target`, which may be a back buffer rather than the list's own window.
struct Painter {
  const ListView& list;
  const Style& style;  // text colour already switched for a disabled list
  const TextMetrics& m;
  Rgb selection;  // the selected item's fill, visible on the list's background
  Drawable target;

  const WidgetCommon& w() const { return list.common; }
  void fill(Rgb color, int x, int y, int width, int height) const {
    XSetForeground(w().display, w().gc, pixel_of(w(), color));
    XFillRectangle(w().display, target, w().gc, x, y, width, height);
  }
  void box(int left, int top, int right, int bottom) const {
    draw_box(w().display, target, w().gc, style, left, top, right, bottom);
  }
  void text(int x, int baseline, const std::string& s) const { text(x, baseline, s, style.text_color); }
  // `baseline` is the y of the glyphs' baseline, not their top. Without a font or any bytes
  // nothing is drawn and the GC stays as it was.
  void text(int x, int baseline, const std::string& s, unsigned long pixel) const {
    if (!style.font || s.empty()) return;
    XSetFont(w().display, w().gc, style.font->fid);
    XSetForeground(w().display, w().gc, pixel);
    XDrawString(w().display, target, w().gc, x, baseline, s.data(),
                static_cast<int>(s.size()));
  }
  // Baseline that centres a line of text in a band of the given height.
  int centred_baseline(int top, int height) const {
    // With height 18, ascent 11 and descent 3 the baseline is 13 below `top`; the text spans 2 to
    // 16, leaving 2 pixels on either side.
    return top + (height + m.ascent - m.descent) / 2;
  }
};

// Whether each title ends clear of every later cell and what its box draws past its sides:
// the cells can then all be drawn before the titles, which come out the same.
bool titles_clear_of_later_cells(const std::vector<PixelRect>& cells,
                                 const std::vector<const std::string*>& titles,
                                 const TextMetrics& m, int overhang) {
  for (size_t k = 0; k < cells.size(); ++k) {
    // Glyphs may reach a little past their advance.
    const int title_end = cells[k].x0 + 5 + m.width(*titles[k]) + 2;
    // Compares with every later cell, not just the neighbour, since a long title can run across
    // several narrow columns.
    for (size_t later = k + 1; later < cells.size(); ++later) {
      if (title_end > cells[later].x0 - overhang) return false;
    }
  }
  return true;
}

// Titles are not shortened, so a long one runs into the next cell, whose box then covers the
// excess. That result depends on drawing box, title, box, title in turn; the batched path is taken
// only when no title reaches a later cell.
void paint_header(const Painter& p) {
  const ListView& list = p.list;
  const WidgetCommon& w = list.common;
  std::vector<PixelRect> cells;
  std::vector<const std::string*> titles;
  for (size_t j = 0; j < list.columns.size(); ++j) {
    ColumnSpan span = column_span(list, j);
    // Skipped columns get no entry in either vector, so `cells` and `titles` stay parallel, but
    // their index is no longer the column's.
    if (span.right <= span.left) continue;
    cells.push_back({span.left, w.top + 1, span.right, w.top + list.header_height});
    titles.push_back(&list.columns[j].title);
  }
  // The same as centring in the band from `top` + 1 that is one pixel shorter than the header,
  // which is where the cells lie.
  const int baseline = w.top + (list.header_height + p.m.ascent - p.m.descent - 1) / 2 + 1;
  if (titles_clear_of_later_cells(cells, titles, p.m, box_overhang())) {
    // One composite for all the cells rather than one each.
    draw_boxes(w.display, p.target, w.gc, p.style, cells);
    for (size_t k = 0; k < cells.size(); ++k) p.text(cells[k].x0 + 5, baseline, *titles[k]);
    return;
  }
  for (size_t k = 0; k < cells.size(); ++k) {
    p.box(cells[k].x0, cells[k].y0, cells[k].x1, cells[k].y1);
    p.text(cells[k].x0 + 5, baseline, *titles[k]);
  }
}

// The pixel a cell's text is drawn in.
unsigned long cell_text_pixel(const Painter& p, int r, size_t j) {
  // A disabled list ignores the cell colours, as `text_color` is already the disabled one. If a
  // cell is listed twice, the first entry wins.
  if (!p.w().enabled) return p.style.text_color;
  for (const ListCellColour& cell : p.list.cell_colours) {
    if (cell.row == r && cell.column == static_cast<int>(j)) return pixel_of(p.w(), cell.text_rgb);
  }
  return p.style.text_color;
}

// Null tells the caller to draw the cell's text instead: for another column, a row past the end of
// `sparklines`, or one without values. A `sparkline_column` of -1 matches no column. `r` must not
// be negative.
const ListSparkline* row_sparkline(const ListView& list, int r, size_t j) {
  if (static_cast<int>(j) != list.sparkline_column || r >= int(list.sparklines.size())) return nullptr;
  const ListSparkline& sparkline = list.sparklines[static_cast<size_t>(r)];
  return sparkline.values.empty() ? nullptr : &sparkline;
}

// Thin (zero-width) lines draw both end points, so the newest value shows in the last
// column; the rows' separators after it keep the frame's line width.
void paint_sparkline(const Painter& p, const ListSparkline& sparkline, const PixelRect& area,
                     bool enabled) {
  const WidgetCommon& w = p.w();
  XSetForeground(w.display, w.gc, pixel_of(w, enabled ? sparkline.color_rgb : p.list.disabled_rgb));
  set_line_width(w, 0);
  std::vector<XPoint> points;
  for (const std::vector<SparkPoint>& run : sparkline_runs(sparkline.values, area)) {
    points.clear();
    for (const SparkPoint& point : run)
      points.push_back({static_cast<short>(point.x), static_cast<short>(point.y)});
    // A polyline of one point has no segment to draw, so a lone value needs a point request to
    // show at all.
    if (points.size() == 1)
      XDrawPoint(w.display, p.target, w.gc, points[0].x, points[0].y);
    else
      XDrawLines(w.display, p.target, w.gc, points.data(), int(points.size()), CoordModeOrigin);
  }
  set_line_width(w, p.style.line_width);
}

void paint_details(const Painter& p) {
  const ListView& list = p.list;
  const WidgetCommon& w = list.common;
  paint_header(p);
  int n = visible_rows(list);
  // The header is drawn even when no row fits. A negative `first_row` would index before the rows.
  if (n <= 0 || list.first_row < 0) return;
  int width = box_width(w) - 4;
  for (int r = list.first_row; r < list.first_row + n && r < int(list.rows.size()); ++r) {
    int y = row_top(list, r);
    // The fill comes first so that the separator and the cells' contents stay visible on it.
    if (r == list.selected) p.fill(p.selection, w.left + 2, y, width, list.row_height);
    XSetForeground(w.display, w.gc, pixel_of(w, list.grid_rgb));
    XDrawLine(w.display, p.target, w.gc, w.left + 2, y + list.row_height, w.right - 2,
              y + list.row_height);
    const std::vector<std::string>& cells = list.rows[r];
    for (size_t j = 0; j < list.columns.size(); ++j) {
      // Tested before the cell count below, so a row with fewer texts than columns can still show
      // its sparkline.
      if (const ListSparkline* sparkline = row_sparkline(list, r, j)) {
        paint_sparkline(p, *sparkline, sparkline_area(list, r, j), w.enabled);
        continue;
      }
      const int room = cell_text_room(list, j);
      if (j >= cells.size() || room <= 7) continue;
      p.text(column_span(list, j).left + 5, p.centred_baseline(y, list.row_height),
             shorten_text(cells[j], room, p.m), cell_text_pixel(p, r, j));
    }
  }
}

// Shows only the first cell of each row, next to a box; a row without cells keeps its box and gets
// no text. The box leaves equal room above and below: 4 to 26 in a pitch of 30, 3 to 17 in one of
// 20.
void paint_list(const Painter& p) {
  const ListView& list = p.list;
  const WidgetCommon& w = list.common;
  int n = visible_rows(list);
  if (n <= 0 || list.first_row < 0) return;
  bool large = list.view_mode == 2;
  int pitch = list_row_pitch(list);
  for (int r = list.first_row; r < list.first_row + n && r < int(list.rows.size()); ++r) {
    int y = row_top(list, r);
    if (r == list.selected) p.fill(p.selection, w.left + 2, y, box_width(w) - 4, pitch);
    if (large)
      p.box(w.left + 6, y + 4, w.left + 28, y + 26);
    else
      p.box(w.left + 6, y + 3, w.left + 20, y + 17);
    if (!list.rows[r].empty())
      p.text(w.left + (large ? 34 : 26), p.centred_baseline(y, pitch), list.rows[r][0]);
  }
}

// Halves rounding down, where plain division rounds towards zero: -3 gives -2, not -1.
int floor_half(int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Starts at item 0 whatever `first_row` says, as the grid does not scroll, and ends at the first
// cell that does not fit.
void paint_icons(const Painter& p) {
  const ListView& list = p.list;
  for (int k = 0; k < int(list.rows.size()) && icon_cell_fits(list, k); ++k) {
    ListItemBox cell = icon_cell(list, k);
    if (k == list.selected) p.fill(p.selection, cell.x, cell.y, cell.width, cell.height);
    p.box(cell.x + 20, cell.y + 3, cell.x + 54, cell.y + 37);
    std::string label = list.rows[k].empty() ? "" : shorten_icon_label(list.rows[k][0], p.m);
    if (label.empty()) continue;
    // Centres the label in the 74-pixel cell, under the box whose middle is also at 37: a label 50
    // wide starts at 12. Vertically it is centred in the 22 pixels from 40 down.
    p.text(cell.x + (74 - p.m.width(label)) / 2,
           cell.y + 40 + floor_half(22 + p.m.ascent - p.m.descent), label);
  }
}

}  // namespace

namespace {

// The list's ground and its outline, as fills the frame keeps (the header's smooth cells
// drawn over them then need no read-back). A one-pixel outline is its four edges.
void paint_panel(WidgetCommon& w, Drawable target, unsigned long ground, const Style& style) {
  const int width = box_width(w);
  const int height = box_height(w);
  fill_known(w.display, target, w.gc, {w.left, w.top, w.left + width, w.top + height}, ground);
  // Set even when the outline is drawn as fills, because the row separators are drawn with this
  // width later.
  XGCValues values;
  values.line_width = style.line_width;
  XChangeGC(w.display, w.gc, GCLineWidth, &values);
  if (style.line_width > 1 || width < 2 || height < 2) {
    XSetForeground(w.display, w.gc, style.outline_color);
    // X outlines cover one pixel more than the size given, hence the - 1; the clamp keeps a
    // negative size from turning into a huge unsigned one.
    XDrawRectangle(w.display, target, w.gc, w.left, w.top, unsigned(std::max(width - 1, 0)),
                   unsigned(std::max(height - 1, 0)));
    return;
  }
  const int x0 = w.left, y0 = w.top, x1 = w.left + width, y1 = w.top + height;
  // The side edges stop one pixel short at both ends, so the corners are filled once.
  for (const PixelRect& edge : {PixelRect{x0, y0, x1, y0 + 1}, PixelRect{x0, y1 - 1, x1, y1},
                                PixelRect{x0, y0 + 1, x0 + 1, y1 - 1},
                                PixelRect{x1 - 1, y0 + 1, x1, y1 - 1}}) {
    fill_known(w.display, target, w.gc, edge, style.outline_color);
  }
}

}  // namespace

void paint(ListView& list) { paint(list, list.common.window); }

void paint(ListView& list, Drawable target) {
  WidgetCommon& w = list.common;
  if (!w.visible) return;
  Style style = resolve_style(w);
  // Only this copy gets the disabled text colour; the panel is drawn with the unchanged `style`.
  Style text_style = style;
  if (!w.enabled) set_style_text(text_style, w, list.disabled_rgb);
  TextMetrics m = text_metrics(style);

  reset_drawing_state(w);
  paint_panel(w, target, pixel_of(w, list.bg_rgb), style);

  Rgb selection = visible_selection(list.selection_rgb, list.bg_rgb,
                                    theme_color(role::accent, {60, 120, 200}));
  Painter p{list, text_style, m, selection, target};
  if (list.view_mode == 3)
    paint_details(p);
  else if (list.view_mode == 0)
    paint_icons(p);
  else
    paint_list(p);
  // Drawn last, so that neither a selected row's fill nor overlong text covers it.
  if (const PixelRect mark = scroll_mark(list); !mark.empty())
    p.fill(list.disabled_rgb, mark.x0, mark.y0, mark.width(), mark.height());
  // Xlib buffers requests; this sends them now rather than at some later call.
  XFlush(w.display);
}
