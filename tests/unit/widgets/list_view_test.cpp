/*
 * Checks a list view's geometry, selection and keys without a window, as each list is built with
 * null handles. view_mode picks the layout: 0 is an icon grid, 3 has a header and columns, and the
 * others are plain lists with rows of 20 or 30 px. Presses go through item_at to find a row, and
 * keys move the selection and then scroll it into view, so the tests set first_row and selected
 * and compare them after one call. Text shortening is checked against the fallback metrics of 8 px
 * per byte.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "toolkit/widgets/keysyms.h"
#include "toolkit/widgets/list_view.h"

namespace {

// The application's table box: 920 x 195 at (20, 285).
ListView table() { return make_list_view(nullptr, 0, 0, nullptr, nullptr, 20, 285, 920, 195); }

std::vector<std::vector<std::string>> numbered_rows(int n) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < n; ++i) rows.push_back({"row " + std::to_string(i)});
  return rows;
}

// A new list comes with sample columns and rows, which other tests here rely on, for instance when
// they press below the sixth row. A column's left edge is the box's left plus 2 plus the widths
// before it, so the added fourth column starts at 332.
TEST(ListViewConstruction, SampleColumnsAndRows) {
  ListView list = table();
  EXPECT_EQ(list.view_mode, 3);
  ASSERT_EQ(list.columns.size(), 3u);
  EXPECT_EQ(list.columns[0].title, "Name");
  EXPECT_EQ(list.columns[0].width, 130);
  EXPECT_EQ(list.columns[1].title, "Size");
  EXPECT_EQ(list.columns[1].width, 70);
  EXPECT_EQ(list.columns[2].title, "Type");
  EXPECT_EQ(list.columns[2].width, 110);
  ASSERT_EQ(list.rows.size(), 6u);
  EXPECT_EQ(list.rows[0], (std::vector<std::string>{"alpha.txt", "12 KB", "Text file"}));
  EXPECT_EQ(list.rows[4], (std::vector<std::string>{"epsilon", "-", "Folder"}));
  EXPECT_EQ(list.rows[5], (std::vector<std::string>{"zeta.dat", "96 KB", "Data file"}));
  add_column(list, "Extra", 40);
  EXPECT_EQ(list.columns.back().title, "Extra");
  EXPECT_EQ(column_left(list, 3), 20 + 2 + 130 + 70 + 110);
}

// Only whole rows count: 171 / 18 gives 9 and 191 / 30 gives 6. A box with less height than the
// header and frame need shows 0 rows, not a negative number.
TEST(ListViewGeometry, VisibleRowsPerMode) {
  struct Case {
    int mode, height, rows;
  };
  const Case cases[] = {
      {3, 195, 9},  // (195 - 20 - 4) / 18
      {1, 195, 9},  // (195 - 4) / 20
      {2, 195, 6},  // (195 - 4) / 30
      {7, 195, 9},  // unknown modes behave like the compact list
      {3, 20, 0},
  };
  for (const Case& c : cases) {
    ListView list = make_list_view(nullptr, 0, 0, nullptr, nullptr, 0, 0, 300, c.height);
    list.view_mode = c.mode;
    EXPECT_EQ(visible_rows(list), c.rows) << "mode " << c.mode;
  }
}

// Rows start 22 px below the top, yet a press at 21 already picks the first row, while one at 19
// is on the header and picks none. first_row is added to the row under the pointer, so the same
// spot gives row 2 once the list is scrolled by two.
TEST(ListViewPress, DetailsRowUnderThePointer) {
  struct Case {
    const char* name;
    int y, first_row;
    int selected;
  };
  const int top = 285;
  const Case cases[] = {
      {"1 px below the header line", top + 21, 0, 0},
      {"first row scrolled", top + 21, 2, 2},
      {"third row", top + 22 + 2 * 18, 0, 2},
      {"below the last row", top + 22 + 6 * 18, 0, -1},
      {"on the header", top + 19, 0, -1},
  };
  for (const Case& c : cases) {
    ListView list = table();
    list.first_row = c.first_row;
    list.selected = 4;
    int selects = 0;
    list.on_select = [&] { ++selects; };
    EXPECT_TRUE(on_press(list, 100, c.y, 1)) << c.name;
    EXPECT_EQ(list.common.focused, 1) << c.name;
    // -1 in the table means that no row is hit; the press is still consumed and focuses the list,
    // but the earlier selection of 4 stays and on_select does not run.
    EXPECT_EQ(list.selected, c.selected >= 0 ? c.selected : 4) << c.name;
    EXPECT_EQ(selects, c.selected >= 0 ? 1 : 0) << c.name;
  }
}

// The callback reports the press and not a change, so code hooked to it must cope with being
// called again for the same row. The last call uses button 2, which the list refuses.
TEST(ListViewPress, ReselectingARowStillCallsOnSelect) {
  ListView list = table();
  int selects = 0;
  list.on_select = [&] { ++selects; };
  ASSERT_TRUE(on_press(list, 100, 285 + 25, 1));
  ASSERT_TRUE(on_press(list, 100, 285 + 25, 1));
  EXPECT_EQ(selects, 2);
  EXPECT_FALSE(on_press(list, 100, 285 + 25, 2));
}

// Grid items count across and then down: the second column of the second row is 3 + 1 = 4. A point
// just before the first cell, such as (2, 2), still gives item 0, but one to the right of the
// third column gives none.
TEST(ListViewPress, ListModesAndIconGrid) {
  struct Case {
    int mode, x, y, item;
  };
  // A 300 x 200 box at the origin; the grid has 3 columns of 78 px and rows of 66 px.
  const Case cases[] = {
      {1, 50, 2 + 20 * 3 + 5, 3},  {2, 50, 2 + 30 * 3 + 5, 3}, {2, 50, 2 + 30 * 6, -1},
      {0, 4 + 78 + 10, 4 + 66 + 10, 4}, {0, 2, 2, 0},          {0, 4 + 78 * 3 + 1, 10, -1},
  };
  for (const Case& c : cases) {
    ListView list = make_list_view(nullptr, 0, 0, nullptr, nullptr, 0, 0, 300, 200);
    list.view_mode = c.mode;
    EXPECT_EQ(item_at(list, c.x, c.y), c.item) << "mode " << c.mode << " at " << c.x << ","
                                               << c.y;
  }
}

// Below the last whole row a strip is left over, too small for another one. With 32 rows there
// would be a row 9 at that spot, but since it is not drawn, item_at must return -1 and the
// selection must stay. In the grid a third row of cells would run from 136 to 202 in a box 150
// high, so it does not count either.
TEST(ListViewPress, ARowThatIsNotShownIsNeverSelected) {
  struct Case {
    const char* name;
    int mode, width, height, y;
    int first_row;
    int item;
  };
  // 32 rows: more than any of these boxes shows. Details show rows from y = 22 on, 18
  // high; the list modes from y = 2 on, 20 or 30 high; the grid its whole 66-px cells.
  const Case cases[] = {
      {"details: last row shown", 3, 920, 195, 22 + 8 * 18 + 5, 0, 8},
      {"details: the strip under it", 3, 920, 195, 22 + 9 * 18 + 1, 0, -1},
      {"details: the strip, scrolled", 3, 920, 195, 194, 20, -1},
      {"details: last row shown, scrolled", 3, 920, 195, 22 + 8 * 18, 20, 28},
      {"compact list: the strip", 1, 300, 195, 2 + 9 * 20 + 3, 0, -1},
      {"list: the strip", 2, 300, 195, 2 + 6 * 30 + 3, 0, -1},
      {"grid: second row of cells", 0, 300, 150, 4 + 66 + 10, 0, 3},
      {"grid: a third row that does not fit", 0, 300, 150, 4 + 2 * 66 + 5, 0, -1},
  };
  for (const Case& c : cases) {
    ListView list = make_list_view(nullptr, 0, 0, nullptr, nullptr, 0, 0, c.width, c.height);
    list.view_mode = c.mode;
    list.rows = numbered_rows(32);
    list.first_row = c.first_row;
    list.selected = 1;
    EXPECT_EQ(item_at(list, 10, c.y), c.item) << c.name;
    EXPECT_TRUE(on_press(list, 10, c.y, 1)) << c.name << ": the press still focuses the list";
    EXPECT_EQ(list.selected, c.item >= 0 ? c.item : 1) << c.name;
  }
}

TEST(ListViewGeometry, ColumnsEndInsideTheFrame) {
  ListView list = table();  // the application's columns add up to the width, 920
  list.columns = {{"ZONE", 240}, {"CUR C", 110}, {"MIN C", 110}, {"MAX C", 110},
                  {"HISTORY", 350}, {"PAST THE EDGE", 40}};
  struct Expected {
    int left, right;
  };
  // Only the right edge is cut. A column that begins beyond the cut keeps its left edge, so its
  // right is the smaller of the two, 938 against 942, and right - left comes out negative.
  const Expected spans[] = {{22, 262}, {262, 372}, {372, 482}, {482, 592},
                            {592, 938},  // 942 cut at right - 2, where the rows end
                            {942, 938}};
  for (size_t j = 0; j < list.columns.size(); ++j) {
    ColumnSpan span = column_span(list, j);
    EXPECT_EQ(span.left, spans[j].left) << j;
    EXPECT_EQ(span.right, spans[j].right) << j;
    EXPECT_LE(span.right, list.common.right - 2) << j;
  }
}

// Bytes are dropped from the end until the rest and the two dots fit. In 62 px, "tempe.." takes 56
// and one more byte would make 64. The dots are kept even when they do not fit themselves: in 10
// px the result is "..", which is 16 px wide.
TEST(ListViewText, ShorteningWithTwoDots) {
  TextMetrics m = fallback_metrics();
  EXPECT_EQ(shorten_text("temperature sensor", 62, m), "tempe..");
  EXPECT_EQ(shorten_text("12 KB", 62, m), "12 KB");
  EXPECT_EQ(shorten_text("abcdefgh", 64, m), "abcdefgh") << "exactly fits";
  EXPECT_EQ(shorten_text("abcdefgh", 63, m), "abcde..");
  EXPECT_EQ(shorten_text("abc", 10, m), "..") << "shrinks to nothing";
  // Icon labels fit below 69 pixels: 8 bytes (64) fit, 9 (72) do not.
  EXPECT_EQ(shorten_icon_label("abcdefgh", m), "abcdefgh");
  // The room for text and dots is the same as for plain text, so six bytes and two dots, 64 px, is
  // the longest shortened label.
  EXPECT_EQ(shorten_icon_label("abcdefghi", m), "abcdef..");
}

// Moving to row 9 with nine rows shown makes first_row 9 - 9 + 1 = 1, just enough to show it at
// the bottom.
TEST(ListViewKeys, DownFromTheLastVisibleRowScrollsByOne) {
  ListView list = table();  // 9 rows visible
  list.rows = numbered_rows(20);
  list.common.focused = 1;
  list.selected = 8;
  ASSERT_TRUE(on_key(list, keysym::down));
  EXPECT_EQ(list.selected, 9);
  EXPECT_EQ(list.first_row, 1);
  // Row 1 is now the first one shown, so Up leaves the view at its upper edge and first_row
  // follows the selection to 0.
  list.selected = 1;
  ASSERT_TRUE(on_key(list, keysym::up));
  EXPECT_EQ(list.selected, 0);
  EXPECT_EQ(list.first_row, 0);
}

// In the grid, Down and Up move by the number of columns, three in a box 300 px wide, and Left and
// Right by one. A move past either end stops at the last or first item: Down from item 4 of six
// aims at 7 and lands on 5.
TEST(ListViewKeys, MovesPerMode) {
  struct Case {
    const char* name;
    int mode, rows, selected;
    unsigned long key;
    int after;
  };
  const Case cases[] = {
      {"grid Down moves a row of 3", 0, 6, 1, keysym::down, 4},
      {"grid Down stops at the last item", 0, 6, 4, keysym::down, 5},
      {"grid Up", 0, 6, 4, keysym::up, 1},
      {"grid Right from the last stays", 0, 6, 5, keysym::right, 5},
      {"Up from the first stays", 3, 6, 0, keysym::up, 0},
      {"Left", 3, 6, 3, keysym::left, 2},
      {"Right", 1, 6, 3, keysym::right, 4},
      {"Down in the list", 2, 6, 3, keysym::down, 4},
  };
  for (const Case& c : cases) {
    ListView list = make_list_view(nullptr, 0, 0, nullptr, nullptr, 0, 0, 300, 195);
    list.view_mode = c.mode;
    list.rows = numbered_rows(c.rows);
    list.common.focused = 1;
    list.selected = c.selected;
    int selects = 0;
    list.on_select = [&] { ++selects; };
    EXPECT_TRUE(on_key(list, c.key)) << c.name;
    EXPECT_EQ(list.selected, c.after) << c.name;
    EXPECT_EQ(selects, 1) << c.name << ": called even without a change";
    if (c.mode == 0) {
      EXPECT_EQ(list.first_row, 0) << c.name << ": the grid never scrolls";
    }
  }
}

// A refused key returns false and changes nothing. Home is refused here because it belongs to
// scrolling lists, and table() does not set scrolls; with that set, list_scroll_test.cpp expects
// Home to be consumed.
TEST(ListViewKeys, RefusedWithoutFocusRowsOrAnArrow) {
  ListView unfocused = table();
  EXPECT_FALSE(on_key(unfocused, keysym::down));
  ListView disabled = table();
  disabled.common.focused = 1;
  disabled.common.enabled = 0;
  EXPECT_FALSE(on_key(disabled, keysym::down));
  ListView empty = table();
  empty.common.focused = 1;
  empty.rows.clear();
  EXPECT_FALSE(on_key(empty, keysym::down));
  ListView other = table();
  other.common.focused = 1;
  EXPECT_FALSE(on_key(other, keysym::home));
  EXPECT_EQ(other.selected, 0);
}

// The view moves by the least that shows the selection. A row above it becomes the first row, and
// a row below it becomes the last one shown, so selection 12 with nine rows gives 12 - 9 + 1 = 4
// and selection 10 with six gives 5.
TEST(ListViewScroll, EnsureSelectionVisible) {
  struct Case {
    int mode, first_row, selected, new_first;
  };
  const Case cases[] = {
      {3, 5, 2, 2},   // above the view
      {3, 0, 12, 4},  // below: 9 rows visible
      {3, 3, 7, 3},   // already visible
      {2, 0, 10, 5},  // 6 rows visible in the large list
      {0, 0, 19, 0},  // the grid never scrolls
  };
  for (const Case& c : cases) {
    ListView list = table();
    list.rows = numbered_rows(20);
    list.view_mode = c.mode;
    list.first_row = c.first_row;
    list.selected = c.selected;
    ensure_selection_visible(list);
    EXPECT_EQ(list.first_row, c.new_first) << "mode " << c.mode << " selected " << c.selected;
  }
}

}  // namespace
