#pragma once
#include <string>
#include <vector>

#include "toolkit/render/rgb.h"
#include "toolkit/widgets/widget_common.h"

// Rows of text cells with one selected row, shown as a details table (mode 3, the
// default), a compact list (1, and any unknown mode), a list (2) or an icon grid (0).
struct ListColumn {
  std::string title;
  int width = 0;
};

// A row's sparkline: its values oldest first (NaN for a missing one), drawn as a thin line
// in `color_rgb`.
struct ListSparkline {
  std::vector<double> values;
  Rgb color_rgb;
};

// A details cell whose text is drawn in a colour of its own (a warning in a table).
struct ListCellColour {
  int row = 0;
  int column = 0;
  Rgb text_rgb;
};

struct ListView {
  WidgetCommon common;
  int view_mode = 3;
  std::vector<ListColumn> columns;
  std::vector<std::vector<std::string>> rows;
  int selected = 0;
  int first_row = 0;
  int header_height = 20;
  int row_height = 18;
  Rgb bg_rgb{255, 255, 255};
  Rgb selection_rgb{180, 205, 240};
  Rgb grid_rgb{215, 215, 215};
  Rgb disabled_rgb{140, 140, 140};
  // In details mode, the column whose cells draw their row's sparkline instead of the
  // cell's text; -1 for none. A row without sparkline values keeps its text there.
  int sparkline_column = -1;
  std::vector<ListSparkline> sparklines;  // row r's at r
  // Cells whose text is not in the style's colour; a disabled list draws them all alike.
  std::vector<ListCellColour> cell_colours;
  // Off, the rows move only as far as keeping the selection in view needs. On, in the
  // list and details modes, the wheel scrolls them without moving the selection, Page
  // Up/Down move the selection a page and Home/End to the first or last row, and a thin
  // mark at the right edge shows where the rows in view lie when not all of them fit.
  bool scrolls = false;
  Callback on_select;
};

// The box of one item (row or icon cell) in window pixels.
struct ListItemBox {
  int x = 0, y = 0, width = 0, height = 0;
};

/* Construction (three columns and six sample rows) */
ListView make_list_view(Display* display, int screen, Window window, GC gc, StyleSet* styles,
                        int x, int y, int width, int height);
ListView* new_list_view(Display* display, int screen, Window window, GC gc, StyleSet* styles,
                        int x, int y, int width, int height);
void add_column(ListView& list, std::string title, int width);

/* Events (true when consumed) */
// Button 1 selects; on a list that scrolls the wheel (buttons 4 and 5) scrolls too.
bool on_press(ListView& list, int x, int y, int mouse_button);
bool on_key(ListView& list, unsigned long keysym);
void ensure_selection_visible(ListView& list);

/* Scrolling */
// Rows a wheel notch scrolls, the usual desktop step.
inline constexpr int wheel_step_rows = 3;
// The last `first_row` that still fills the view: 0 when every row fits (and in the icon
// grid, which never scrolls).
int last_first_row(const ListView& list);
// Moves `first_row` by `delta` rows (negative: towards the first row), kept in
// [0, last_first_row]; the selection stays. True when the rows moved.
bool scroll_rows(ListView& list, int delta);
// Brings `selected` back among the rows and `first_row` into [0, last_first_row], for
// after the rows were replaced or the box changed.
void keep_scroll_in_range(ListView& list);
// Where the position mark of a list that scrolls goes: a strip 3 pixels wide at the
// inner right edge, as long as the shown rows' share of all rows (at least 4 pixels),
// from the rows' top when the first row is shown to their bottom when the last one is.
// Empty when every row fits, in the icon grid and for a list that does not scroll.
PixelRect scroll_mark(const ListView& list);

/* Painting */
// Into its window; the second form into another drawable (a frame's back buffer).
void paint(ListView& list);
void paint(ListView& list, Drawable target);
// Column titles and the list modes' item texts are drawn whole, past the box if need be.
inline PixelRect paint_reach(const ListView& list) { return row_reach(list.common); }

/* Geometry */
// Row pitch of the list modes: 30 in mode 2, 20 otherwise; details use `row_height`.
int list_row_pitch(const ListView& list);
// Rows shown from `first_row` in the list and details modes.
int visible_rows(const ListView& list);
// Columns of the icon grid.
int grid_columns(const ListView& list);
// Top of row k in the list and details modes.
int row_top(const ListView& list, int k);
ListItemBox icon_cell(const ListView& list, int k);
bool icon_cell_fits(const ListView& list, int k);
int column_left(const ListView& list, size_t j);
// Column j from its left edge to its right one, cut at the inner edge of the frame
// (`right` - 2), where the rows end too: columns adding up to more than the list stay
// inside it. Empty (right <= left) for a column that starts past that edge.
struct ColumnSpan {
  int left = 0, right = 0;
};
ColumnSpan column_span(const ListView& list, size_t j);
// The width a details cell's text gets in column j: the column's within the frame, less
// the cell's padding; nothing is drawn in 7 pixels or fewer.
int cell_text_room(const ListView& list, size_t j);
// The item under a point, or -1 (header, gap, past the columns of the grid, or a row or
// cell below the last one shown: a click never selects what cannot be seen).
int item_at(const ListView& list, int x, int y);

/* Sparklines */
struct SparkPoint {
  int x = 0, y = 0;
  friend bool operator==(const SparkPoint&, const SparkPoint&) = default;
};
// Where row r's sparkline goes in column j: the room a text of the cell gets, inside the
// row with 3 pixels clear above and below. Empty where no text would be drawn.
PixelRect sparkline_area(const ListView& list, int row, size_t column);
// The polylines that draw `values` in `area`: spread over its width, the oldest at the
// left edge and the newest at the right one (only the newest when there are more values
// than pixel columns), the lowest value on the bottom row and the highest on the top
// one (a flat line in the middle). A missing value breaks the line; a lone value
// between gaps is a polyline of one point.
std::vector<std::vector<SparkPoint>> sparkline_runs(const std::vector<double>& values,
                                                    const PixelRect& area);

/* Texts */
// Drops bytes until text + ".." fits; details cells fit at width <= w, icon labels below 69.
std::string shorten_text(const std::string& text, int w, const TextMetrics& m);
std::string shorten_icon_label(const std::string& text, const TextMetrics& m);
