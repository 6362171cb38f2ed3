/*
 * Holds the list's geometry, sparkline points, text shortening, input handling and scrolling, all
 * without drawing. view_mode picks the geometry: 3 has a header and rows of row_height, 0 is a
 * grid of icon cells that does not scroll, and other values use rows of a fixed pitch. Presses go
 * through item_at to a row index, and keys move `selected` directly and then bring it into view.
 * Code that changes the rows or the box can call keep_scroll_in_range to bring `selected` and
 * `first_row` back within bounds.
 */
#include "toolkit/widgets/list_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "toolkit/render/rounded_look.h"
#include "toolkit/render/theme.h"
#include "toolkit/widgets/keysyms.h"
#include "toolkit/widgets/min_max.h"

// The new list already holds three columns and six rows. add_column appends, so a caller with its
// own columns has to clear these first.
ListView make_list_view(Display* display, int screen, Window window, GC gc, StyleSet* styles,
                        int x, int y, int width, int height) {
  ListView list;
  list.common = make_common(display, screen, window, gc, styles, x, y, width, height,
                            "TListView", "TListView");
  list.bg_rgb = theme_color(role::background, {255, 255, 255});
  list.grid_rgb = theme_color(role::border, {215, 215, 215});
  list.disabled_rgb = theme_color(role::muted, {140, 140, 140});
  add_column(list, "Name", 130);
  add_column(list, "Size", 70);
  add_column(list, "Type", 110);
  list.rows = {
      {"alpha.txt", "12 KB", "Text file"},  {"beta.png", "340 KB", "PNG image"},
      {"gamma.cpp", "8 KB", "C++ source"},  {"delta.zip", "1.2 MB", "Archive"},
      {"epsilon", "-", "Folder"},           {"zeta.dat", "96 KB", "Data file"},
  };
  return list;
}

ListView* new_list_view(Display* display, int screen, Window window, GC gc, StyleSet* styles,
                        int x, int y, int width, int height) {
  return new ListView(make_list_view(display, screen, window, gc, styles, x, y, width, height));
}

void add_column(ListView& list, std::string title, int width) {
  list.columns.push_back({std::move(title), width});
}

// [SECTION] Geometry

int list_row_pitch(const ListView& list) { return list.view_mode == 2 ? 30 : 20; }

// Counts whole rows only: a box 200 high with a header of 24 and rows of 20 shows (200 - 24 - 4) /
// 20 = 8. A box smaller than its margins can give zero or less.
int visible_rows(const ListView& list) {
  const WidgetCommon& w = list.common;
  if (list.view_mode == 3) {
    if (list.row_height <= 0) return 0;
    return (box_height(w) - list.header_height - 4) / list.row_height;
  }
  return (box_height(w) - 4) / list_row_pitch(list);
}

// At least one column, since icon_cell and item_at divide by or multiply with this count.
int grid_columns(const ListView& list) { return std::max(1, box_width(list.common) / 78); }

// `k` is an index into all rows, not into those in view; a row scrolled off the top gets a
// position above the first visible one.
int row_top(const ListView& list, int k) {
  const WidgetCommon& w = list.common;
  if (list.view_mode == 3)
    return w.top + list.header_height + 2 + (k - list.first_row) * list.row_height;
  return w.top + 2 + (k - list.first_row) * list_row_pitch(list);
}

// Cells repeat every 78 by 66 pixels, of which the box takes 74 by 62. With three columns, k = 4
// is the second cell of the second line, at left + 82 and top + 70.
ListItemBox icon_cell(const ListView& list, int k) {
  int c = grid_columns(list);
  ListItemBox box;
  box.x = list.common.left + (k % c) * 78 + 4;
  box.y = list.common.top + (k / c) * 66 + 4;
  box.width = 74;
  box.height = 62;
  return box;
}

bool icon_cell_fits(const ListView& list, int k) {
  return icon_cell(list, k).y + 66 <= list.common.bottom;
}

int column_left(const ListView& list, size_t j) {
  int x = list.common.left + 2;
  for (size_t i = 0; i < j && i < list.columns.size(); ++i) x += list.columns[i].width;
  return x;
}

// The right end is cut at the list's inner edge, so for a column that starts beyond it `right` is
// less than `left`, and cell_text_room turns negative.
ColumnSpan column_span(const ListView& list, size_t j) {
  ColumnSpan span;
  span.left = column_left(list, j);
  int width = j < list.columns.size() ? list.columns[j].width : 0;
  span.right = std::min(span.left + width, list.common.right - 2);
  return span;
}

int cell_text_room(const ListView& list, size_t j) {
  if (j >= list.columns.size()) return 0;
  const ColumnSpan span = column_span(list, j);
  return std::min(list.columns[j].width, span.right - span.left) - 8;
}

int item_at(const ListView& list, int x, int y) {
  const WidgetCommon& w = list.common;
  int r = -1;
  if (list.view_mode == 3) {
    if (y < w.top + list.header_height || list.row_height <= 0) return -1;
    int shown = (y - w.top - list.header_height - 2) / list.row_height;
    // A row cut off at the bottom is not counted by visible_rows, so a press on it finds nothing.
    if (shown >= visible_rows(list)) return -1;
    r = shown + list.first_row;
  } else if (list.view_mode == 0) {
    int c = grid_columns(list);
    int q = (x - w.left - 4) / 78;
    // Without this test a press right of the last column would count as the first cell of the next
    // line.
    if (q >= c) return -1;
    r = q + ((y - w.top - 4) / 66) * c;
    if (r >= 0 && !icon_cell_fits(list, r)) return -1;
  } else {
    int shown = (y - w.top - 2) / list_row_pitch(list);
    if (shown >= visible_rows(list)) return -1;
    r = shown + list.first_row;
  }
  return r >= 0 && static_cast<size_t>(r) < list.rows.size() ? r : -1;
}

// [SECTION] Sparklines

PixelRect sparkline_area(const ListView& list, int row, size_t column) {
  const int room = cell_text_room(list, column);
  if (room <= 7) return {};
  const int left = column_span(list, column).left + 5;
  const int top = row_top(list, row);
  const PixelRect area{left, top + 3, left + room, top + list.row_height - 3};
  return area.empty() ? PixelRect{} : area;
}

// Keeps the latest values, at most one per pixel of width, and starts a new run after each NaN. In
// an area of 11 by 11 pixels at the origin, the values 2, 4, 3 become (0,10), (5,0) and (10,5), as
// larger values lie higher.
std::vector<std::vector<SparkPoint>> sparkline_runs(const std::vector<double>& values,
                                                    const PixelRect& area) {
  std::vector<std::vector<SparkPoint>> runs;
  if (area.empty() || values.empty()) return runs;
  const size_t shown = std::min(values.size(), static_cast<size_t>(area.width()));
  const size_t first = values.size() - shown;
  MinMax range;
  for (size_t k = first; k < values.size(); ++k) range.add(values[k]);
  if (range.empty()) return runs;
  const int last_row = area.y1 - 1;
  const double rows = area.height() - 1;
  const double span = range.max - range.min;
  const double columns = area.width() - 1;
  bool in_run = false;
  for (size_t k = 0; k < shown; ++k) {
    const double v = values[first + k];
    if (std::isnan(v)) {
      in_run = false;
      continue;
    }
    // A single value sits at the right edge, where the latest one always goes; this also avoids
    // dividing by shown - 1 = 0.
    const int x = shown == 1 ? area.x1 - 1
                             : area.x0 + round_half_away(k * columns / (shown - 1));
    // Equal values have no span to divide by and are drawn along the middle.
    const int y = span > 0 ? last_row - round_half_away((v - range.min) / span * rows)
                           : (area.y0 + last_row) / 2;
    if (!in_run) runs.emplace_back();
    runs.back().push_back({x, y});
    in_run = true;
  }
  return runs;
}

// [SECTION] Texts

namespace {

// Drops bytes from the end until the rest plus ".." fits. With 10 pixels a character and room for
// 50, "abcdef" becomes "abc..". If nothing fits, ".." alone is returned, however narrow the room.
template <typename Fits>
std::string shorten(const std::string& text, const TextMetrics& m, Fits fits) {
  if (fits(m.width(text))) return text;
  std::string rest = text;
  while (!rest.empty() && !fits(m.width(rest + ".."))) rest.pop_back();
  return rest + "..";
}

}  // namespace

std::string shorten_text(const std::string& text, int w, const TextMetrics& m) {
  return shorten(text, m, [w](int width) { return width <= w; });
}

std::string shorten_icon_label(const std::string& text, const TextMetrics& m) {
  return shorten(text, m, [](int width) { return width < 69; });
}

// [SECTION] Events

namespace {

bool scrolls_here(const ListView& list) { return list.scrolls && list.view_mode != 0; }

bool on_wheel(ListView& list, int mouse_button) {
  if (!scrolls_here(list)) return false;
  return scroll_rows(list, mouse_button == 4 ? -wheel_step_rows : wheel_step_rows);
}

// The arrow keys, in every mode; false for any other key.
bool move_by_arrow(ListView& list, unsigned long keysym) {
  const int last = static_cast<int>(list.rows.size()) - 1;
  // In the icon grid Up and Down jump a whole line of cells. With three columns and eight rows,
  // Down from 6 stops at the last row, 7.
  const int vertical = list.view_mode == 0 ? grid_columns(list) : 1;
  switch (keysym) {
    case keysym::left:
      list.selected = std::max(0, list.selected - 1);
      return true;
    case keysym::up:
      list.selected = std::max(0, list.selected - vertical);
      return true;
    case keysym::right:
      list.selected = std::min(list.selected + 1, last);
      return true;
    case keysym::down:
      list.selected = std::min(list.selected + vertical, last);
      return true;
    default:
      return false;
  }
}

// Page Up/Down move the rows in view along with the selection, so that it keeps its place
// on the screen; Home and End leave that to ensure_selection_visible.
bool move_by_page(ListView& list, unsigned long keysym) {
  if (!scrolls_here(list)) return false;
  const int last = static_cast<int>(list.rows.size()) - 1;
  // Even when no whole row fits, a page key still moves by one.
  const int page = std::max(1, visible_rows(list));
  switch (keysym) {
    case keysym::page_up:
      list.selected = std::max(0, list.selected - page);
      scroll_rows(list, -page);
      return true;
    case keysym::page_down:
      list.selected = std::min(list.selected + page, last);
      // With 100 rows, 10 in view, first_row 20 and selected 25, Page Down gives 30 and 35. Near
      // the ends scroll_rows clamps, and on_key then makes sure the selection is in view.
      scroll_rows(list, page);
      return true;
    case keysym::home:
      list.selected = 0;
      return true;
    case keysym::end:
      list.selected = last;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool on_press(ListView& list, int x, int y, int mouse_button) {
  WidgetCommon& w = list.common;
  if (!w.enabled || !hit_test(w, x, y)) return false;
  // The wheel is handled before the focus is taken, so scrolling changes neither focus nor
  // selection.
  if (mouse_button == 4 || mouse_button == 5) return on_wheel(list, mouse_button);
  if (mouse_button != 1) return false;
  w.focused = 1;
  int r = item_at(list, x, y);
  if (r >= 0) {
    list.selected = r;
    // Fired after `selected` is set, and also when the pressed row was already selected. A press
    // on no row still takes the focus and returns true.
    fire(list.on_select);
  }
  return true;
}

bool on_key(ListView& list, unsigned long keysym) {
  const WidgetCommon& w = list.common;
  // The handlers below rely on there being a row: with none, `last` would be -1 and become the
  // selection.
  if (!w.focused || !w.enabled || list.rows.empty()) return false;
  if (!move_by_arrow(list, keysym) && !move_by_page(list, keysym)) return false;
  ensure_selection_visible(list);
  fire(list.on_select);
  return true;
}

// Scrolls no further than needed: with 10 rows in view from 0, selecting row 12 makes first_row 12
// - 10 + 1 = 3.
void ensure_selection_visible(ListView& list) {
  if (list.view_mode == 0) return;
  int n = visible_rows(list);
  if (list.selected < list.first_row) list.first_row = list.selected;
  if (list.selected >= list.first_row + n) list.first_row = list.selected - n + 1;
}

// [SECTION] Scrolling

int last_first_row(const ListView& list) {
  if (list.view_mode == 0) return 0;
  return std::max(0, static_cast<int>(list.rows.size()) - visible_rows(list));
}

bool scroll_rows(ListView& list, int delta) {
  const int before = list.first_row;
  // last_first_row is never negative, as std::clamp needs a lower bound that is not above the
  // upper one.
  list.first_row = std::clamp(list.first_row + delta, 0, last_first_row(list));
  return list.first_row != before;
}

// An empty list ends with `selected` at 0 although there is no row 0, so check the rows before
// using it as an index.
void keep_scroll_in_range(ListView& list) {
  const int last = std::max(0, static_cast<int>(list.rows.size()) - 1);
  list.selected = std::clamp(list.selected, 0, last);
  list.first_row = std::clamp(list.first_row, 0, last_first_row(list));
}

PixelRect scroll_mark(const ListView& list) {
  const int shown = visible_rows(list);
  const int last_first = last_first_row(list);
  // When every row fits there is no mark; this also rules out the divisions by zero below.
  if (!scrolls_here(list) || shown <= 0 || last_first == 0) return {};
  const int pitch = list.view_mode == 3 ? list.row_height : list_row_pitch(list);
  const int track_top = row_top(list, list.first_row);
  const int track_height = shown * pitch;
  const int rows = static_cast<int>(list.rows.size());
  // The mark's share of the track equals the visible share of the rows, but is at least 4 pixels
  // unless the track is shorter. With 10 of 40 rows in view at a pitch of 20, it is 200 * 10 / 40
  // = 50 long.
  const int length = std::min(track_height, std::max(4, track_height * shown / rows));
  const int first = std::clamp(list.first_row, 0, last_first);
  // Multiplying before dividing keeps the precision of the integers: in that example, first_row 15
  // of 30 puts the mark 150 * 15 / 30 = 75 pixels down the track.
  const int top = track_top + (track_height - length) * first / last_first;
  const int right = list.common.right - 2;
  return {right - 3, top, right, top + length};
}
