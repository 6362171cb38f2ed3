/*
 * Checks scrolling in a list view: how keys and the wheel move the first row shown and the
 * selection, how both are pulled back into range after the list changes, and where the mark
 * showing the position is placed and painted. The logic tests start from scrolling_table, set
 * first_row and selected by hand, send one input through on_press or on_key, and compare both
 * numbers afterwards. The painting tests draw lists into a real window and compare pixels read
 * back from it. Expected values follow from the number of whole rows the box shows, 9 in details
 * mode and 6 in the large list.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "tests/unit/widgets/paint_fixture.h"
#include "toolkit/widgets/keysyms.h"
#include "toolkit/widgets/list_view.h"

namespace {

// The application's table box, 920 x 195 at (20, 285): 9 rows of 18 px shown in details
// mode, from y = 307 to 469; 6 rows of 30 px in the large list mode.
ListView scrolling_table(int rows, int mode = 3) {
  // The sample rows that make_list_view supplies are cleared so that the row count is exactly the
  // one asked for. The list is given the focus because on_key refuses a list without it; wheel
  // cases take the focus away again.
  ListView list = make_list_view(nullptr, 0, 0, nullptr, nullptr, 20, 285, 920, 195);
  list.view_mode = mode;
  list.rows.clear();
  for (int i = 0; i < rows; ++i) list.rows.push_back({"sensor " + std::to_string(i)});
  list.scrolls = true;
  list.common.focused = 1;
  return list;
}

constexpr int over_x = 500, over_y = 400;  // inside the table's box
constexpr int wheel_up = 4, wheel_down = 5;

// One field carries either a keysym or a button number, and wheel tells which, so a single table
// can mix both kinds of input. The tests cast it back to int for on_press.
struct Input {
  bool wheel;
  unsigned long key_or_button;
};
constexpr Input key(unsigned long keysym) { return {false, keysym}; }
constexpr Input wheel(int button) { return {true, static_cast<unsigned long>(button)}; }

// The wheel moves first_row by three and leaves the selection alone, while keys move the selection
// and bring it into view. A page is the number of rows shown: from first row 18 and selection 20,
// Page Down aims at 27 and 29, and first_row stops at 23. When the view cannot move further, Page
// Down selects the last row instead. An input that changes nothing is refused for the wheel but
// still consumed for keys, as long as the mode scrolls.
TEST(ListScroll, KeysAndWheel) {
  struct Case {
    const char* name;
    int mode, rows, first_row, selected;
    Input input;
    bool consumed;
    int first_after, selected_after;
  };
  // 32 rows, 9 shown: the last first row is 23.
  const Case cases[] = {
      {"wheel down: three rows, the selection stays", 3, 32, 0, 0, wheel(wheel_down), true, 3, 0},
      {"wheel up", 3, 32, 10, 12, wheel(wheel_up), true, 7, 12},
      {"wheel down stops at the last page", 3, 32, 22, 0, wheel(wheel_down), true, 23, 0},
      {"wheel down on the last page", 3, 32, 23, 0, wheel(wheel_down), false, 23, 0},
      {"wheel up on the first page", 3, 32, 0, 5, wheel(wheel_up), false, 0, 5},
      {"wheel over rows that all fit", 3, 9, 0, 0, wheel(wheel_down), false, 0, 0},
      {"wheel over the large list", 2, 32, 0, 0, wheel(wheel_down), true, 3, 0},
      {"wheel over the icon grid", 0, 32, 0, 0, wheel(wheel_down), false, 0, 0},
      {"Page Down: a page further, same place on screen", 3, 32, 0, 2, key(keysym::page_down), true, 9, 11},
      {"Page Down into the last page", 3, 32, 18, 20, key(keysym::page_down), true, 23, 29},
      {"Page Down on the last page: to the last row", 3, 32, 23, 27, key(keysym::page_down), true, 23, 31},
      {"Page Up", 3, 32, 15, 20, key(keysym::page_up), true, 6, 11},
      {"Page Up on the first page: to the first row", 3, 32, 0, 3, key(keysym::page_up), true, 0, 0},
      {"Page Down of a large list's 6 rows", 2, 32, 0, 0, key(keysym::page_down), true, 6, 6},
      {"Page Down with the selection scrolled away", 3, 32, 20, 0, key(keysym::page_down), true, 9, 9},
      {"Page Down in rows that fit", 3, 5, 0, 1, key(keysym::page_down), true, 0, 4},
      {"Home", 3, 32, 15, 20, key(keysym::home), true, 0, 0},
      {"End", 3, 32, 0, 2, key(keysym::end), true, 23, 31},
      {"Down from the last row shown", 3, 32, 4, 12, key(keysym::down), true, 5, 13},
      {"Up with the selection above the rows shown", 3, 32, 10, 3, key(keysym::up), true, 2, 2},
      {"Page Down in the icon grid", 0, 32, 0, 0, key(keysym::page_down), false, 0, 0},
      {"End in the icon grid", 0, 32, 0, 0, key(keysym::end), false, 0, 0},
  };
  for (const Case& c : cases) {
    ListView list = scrolling_table(c.rows, c.mode);
    list.first_row = c.first_row;
    list.selected = c.selected;
    // Wheel cases start without the focus, which shows both that the wheel works without it and,
    // further down, that it does not take it.
    list.common.focused = c.input.wheel ? 0 : 1;
    int selects = 0;
    list.on_select = [&] { ++selects; };
    const bool consumed = c.input.wheel ? on_press(list, over_x, over_y, int(c.input.key_or_button))
                                        : on_key(list, c.input.key_or_button);
    EXPECT_EQ(consumed, c.consumed) << c.name;
    EXPECT_EQ(list.first_row, c.first_after) << c.name;
    EXPECT_EQ(list.selected, c.selected_after) << c.name;
    // on_select runs once for each consumed key and not at all for the wheel, because the wheel
    // leaves the selection where it was.
    EXPECT_EQ(selects, c.consumed && !c.input.wheel ? 1 : 0) << c.name;
    if (c.input.wheel) {
      EXPECT_EQ(list.common.focused, 0) << c.name << ": the wheel takes no focus";
    }
  }
}

// An input that is refused must return false and leave the list untouched, so that the caller can
// tell it was not used. Each case spoils one condition of a list that would otherwise scroll.
TEST(ListScroll, ListsThatDoNotScrollOrCannotTakeIt) {
  struct Case {
    const char* name;
    void (*change)(ListView&);
    Input input;
  };
  const Case cases[] = {
      {"wheel on a list that does not scroll", [](ListView& l) { l.scrolls = false; }, wheel(wheel_down)},
      {"Page Down on a list that does not scroll", [](ListView& l) { l.scrolls = false; }, key(keysym::page_down)},
      {"End on a list that does not scroll", [](ListView& l) { l.scrolls = false; }, key(keysym::end)},
      {"wheel on a disabled list", [](ListView& l) { l.common.enabled = 0; }, wheel(wheel_down)},
      {"wheel on a hidden list", [](ListView& l) { l.common.visible = 0; }, wheel(wheel_down)},
      {"Page Down without the focus", [](ListView& l) { l.common.focused = 0; }, key(keysym::page_down)},
      {"Page Down on a disabled list", [](ListView& l) { l.common.enabled = 0; }, key(keysym::page_down)},
      {"End without rows", [](ListView& l) { l.rows.clear(); }, key(keysym::end)},
      {"a button that neither selects nor scrolls", [](ListView&) {}, wheel(2)},
  };
  for (const Case& c : cases) {
    ListView list = scrolling_table(32);
    // Row 4 of 32 has room to scroll in both directions, so an unchanged first_row means the input
    // was refused and not that an end was reached.
    list.first_row = 4;
    list.selected = 6;
    c.change(list);
    const bool consumed = c.input.wheel ? on_press(list, over_x, over_y, int(c.input.key_or_button))
                                        : on_key(list, c.input.key_or_button);
    EXPECT_FALSE(consumed) << c.name;
    EXPECT_EQ(list.first_row, 4) << c.name;
    EXPECT_EQ(list.selected, 6) << c.name;
  }
  // The point (5, 5) lies outside a box that begins at (20, 285), so the wheel does nothing even
  // though the list could scroll.
  ListView list = scrolling_table(32);
  EXPECT_FALSE(on_press(list, 5, 5, wheel_down)) << "outside the box";
  EXPECT_EQ(list.first_row, 0);
}

// first_row is held between 0 and the row count less the rows shown, and selected between 0 and
// the last row. With 28 rows, 23 and 31 become 28 - 9 = 19 and 27. With no rows both become 0. A
// box too short for a single row leaves first_row as it is.
TEST(ListScroll, KeptInRangeAfterTheRowsOrTheBoxChange) {
  struct Case {
    const char* name;
    int rows, height, first_row, selected;
    int first_after, selected_after;
  };
  const Case cases[] = {
      {"in range already", 32, 195, 10, 12, 10, 12},
      {"rows shrank below a page", 4, 195, 23, 31, 0, 3},
      {"rows shrank by a few", 28, 195, 23, 31, 19, 27},
      {"no rows left", 0, 195, 23, 31, 0, 0},
      // 20 rows of 18 px shown in (400 - 20 - 4): the last first row is 12.
      {"a taller box", 32, 400, 23, 31, 12, 31},
      {"a box too short for any row", 32, 30, 5, 5, 5, 5},
      {"a first row above the first", 32, 195, -3, -1, 0, 0},
  };
  for (const Case& c : cases) {
    ListView list = scrolling_table(c.rows);
    // The box is stored as edges, so a new height is given by moving the bottom.
    list.common.bottom = list.common.top + c.height;
    list.first_row = c.first_row;
    list.selected = c.selected;
    keep_scroll_in_range(list);
    EXPECT_EQ(list.first_row, c.first_after) << c.name;
    EXPECT_EQ(list.selected, c.selected_after) << c.name;
  }
}

// The mark's length is the share of rows shown, with a minimum of 4 px, and its offset is the
// remaining track times first_row over the last first row, both in whole pixels. For 256 rows, 162
// x 9 / 256 gives 5. For 1000 rows the share would be 1 px, so the mark is 4 px and ends at 469 on
// the last page. The rectangle is empty when there is nothing to scroll.
TEST(ListScroll, MarkFollowsTheRowsShown) {
  struct Case {
    const char* name;
    int mode, rows, first_row;
    bool scrolls;
    PixelRect mark;
  };
  // Details: rows from 307 to 469 (162 px), the mark at x 935..937, the frame's inside
  // ending at 938. 9 of 32 rows shown: 162 * 9 / 32 = 45 px, moving over 117 px in 23 rows.
  const Case cases[] = {
      {"first page", 3, 32, 0, true, {935, 307, 938, 352}},
      {"last page: it ends where the rows do", 3, 32, 23, true, {935, 424, 938, 469}},
      {"half way", 3, 32, 11, true, {935, 307 + 117 * 11 / 23, 938, 307 + 117 * 11 / 23 + 45}},
      {"256 rows: 5 px", 3, 256, 0, true, {935, 307, 938, 312}},
      {"1000 rows: never under 4 px", 3, 1000, 991, true, {935, 465, 938, 469}},
      // The large list: 6 rows of 30 px from 287; 6 of 32 is 33 px over 147 px.
      {"large list, last page", 2, 32, 26, true, {935, 287 + 147, 938, 287 + 180}},
      {"every row fits", 3, 9, 0, true, {}},
      {"a list that does not scroll", 3, 32, 0, false, {}},
      {"the icon grid", 0, 32, 0, true, {}},
  };
  for (const Case& c : cases) {
    ListView list = scrolling_table(c.rows, c.mode);
    list.first_row = c.first_row;
    list.scrolls = c.scrolls;
    const PixelRect mark = scroll_mark(list);
    EXPECT_EQ(mark, c.mark) << c.name << ": got " << mark.x0 << "," << mark.y0 << " " << mark.x1
                            << "," << mark.y1;
  }
}

class ListScrollPaint : public PaintTest {
 protected:
  // A 440 x 195 table at (20, 20) in the 480 x 360 window: 9 rows shown from y = 42.
  ListView table(int rows) {
    clear_to_white();
    ListView list = make(make_list_view, 20, 20, 440, 195);
    list.rows.clear();
    for (int i = 0; i < rows; ++i) list.rows.push_back({"sensor " + std::to_string(i), "48.0"});
    return list;
  }
  // The window is cleared before each paint so that pixels of the list painted before cannot leak
  // into the comparison. The result is row by row, with the pixel (x, y) at y x 480 + x.
  std::vector<uint32_t> painted(ListView& list) {
    clear_to_white();
    paint(list);
    return read_pixels(display, window, 480, 360);
  }
};

TEST_F(ListScrollPaint, RowsFromTheFirstRowShownAndTheMarkOnlyWhenTheyDoNotAllFit) {
  use_look(false, false);
  // Rows that fit draw the same whether the list scrolls or not.
  ListView fits = table(9);
  const std::vector<uint32_t> plain = painted(fits);
  fits.scrolls = true;
  EXPECT_EQ(painted(fits), plain) << "a list whose rows fit shows no mark";

  // Scrolled to its end, a long list draws exactly its last nine rows, and a mark.
  ListView scrolled = table(32);
  scrolled.scrolls = true;
  scrolled.selected = 25;
  scrolled.first_row = 23;
  const std::vector<uint32_t> with_mark = painted(scrolled);
  const PixelRect mark = scroll_mark(scrolled);
  // An empty mark would let the next check pass by comparing zero with zero.
  ASSERT_FALSE(mark.empty());
  EXPECT_EQ(pixels_of(pixel(scrolled.disabled_rgb), mark.x0, mark.y0, mark.width(), mark.height()),
            mark.width() * mark.height());

  ListView last_rows = table(9);
  // The second list holds copies of rows 23 to 31 only, so its first row stands for row 23 and the
  // selected row 25 becomes 25 - 23 = 2. All nine fit, so it paints no mark.
  last_rows.rows.assign(scrolled.rows.begin() + 23, scrolled.rows.end());
  last_rows.selected = 2;
  const std::vector<uint32_t> same_rows = painted(last_rows);
  int differing_outside_mark = 0, differing_in_mark = 0;
  for (int y = 0; y < 360; ++y) {
    for (int x = 0; x < 480; ++x) {
      if (with_mark[size_t(y) * 480 + x] == same_rows[size_t(y) * 480 + x]) continue;
      // The mark's right and bottom edges are exclusive, so a pixel on x1 or y1 counts as outside.
      const bool in_mark = x >= mark.x0 && x < mark.x1 && y >= mark.y0 && y < mark.y1;
      ++(in_mark ? differing_in_mark : differing_outside_mark);
    }
  }
  EXPECT_EQ(differing_outside_mark, 0) << "rows 23..31 drawn as a list of just those";
  // Without at least one difference inside the mark, the comparison would also pass if no mark had
  // been painted.
  EXPECT_GT(differing_in_mark, 0);
  EXPECT_EQ(x_errors, 0);
}

}  // namespace
