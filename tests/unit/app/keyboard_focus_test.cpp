/*
 * Checks keyboard focus in the monitor window without opening one: where Tab goes next, which keys
 * move the focus, and which focus events count as a change for the window. tab_walk calls
 * next_focus_row repeatedly and turns rows of monitor_widgets into names, so the expected orders
 * can be read as lists.
 */
#include "app/window/keyboard_focus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A negative row means that no widget has the focus and must not be used as an index.
std::string name_of(int row) { return row < 0 ? "none" : monitor_widgets[row].name; }

// The names Tab visits from `start`, `steps` times.
std::vector<std::string> tab_walk(int start, bool backwards, int steps,
                                  const std::function<bool(int)>& can_focus) {
  std::vector<std::string> names;
  int row = start;
  for (int i = 0; i < steps; ++i) {
    // Each result is the start of the next step, as with repeated presses of the key.
    row = next_focus_row(row, backwards, can_focus);
    names.push_back(name_of(row));
  }
  return names;
}

const auto every_row = [](int) { return true; };

TEST(KeyboardFocus, TabVisitsTheFocusableWidgetsInLayoutOrderAndRoundAgain) {
  // There are eight widgets, so the ninth step shows the wrap to the first. Starting from -1,
  // forwards begins at the first widget and backwards at the last.
  EXPECT_EQ(tab_walk(-1, false, 9, every_row),
            (std::vector<std::string>{"zone_graph", "zone_list", "count_entry", "interval_entry",
                                      "sample_button", "stop_button", "example_button",
                                      "selftest_button", "zone_graph"}));
  EXPECT_EQ(tab_walk(-1, true, 3, every_row),
            (std::vector<std::string>{"selftest_button", "example_button", "stop_button"}));
  EXPECT_EQ(tab_walk(widget_row("count_entry"), true, 3, every_row),
            (std::vector<std::string>{"zone_list", "zone_graph", "selftest_button"}));
}

TEST(KeyboardFocus, TabSkipsWhatCannotHaveTheFocus) {
  const int stop = widget_row("stop_button");
  auto all_but_stop = [stop](int row) { return row != stop; };
  EXPECT_EQ(tab_walk(widget_row("sample_button"), false, 1, all_but_stop),
            std::vector<std::string>{"example_button"});
  // When the focused widget is the one choice left, the search goes all the way round and returns
  // to it; when nothing qualifies, the result is negative and the search still ends.
  auto only_stop = [stop](int row) { return row == stop; };
  EXPECT_EQ(tab_walk(stop, false, 2, only_stop),
            (std::vector<std::string>{"stop_button", "stop_button"}));
  EXPECT_EQ(tab_walk(-1, false, 1, [](int) { return false; }), std::vector<std::string>{"none"});
}

TEST(KeyboardFocus, TabForwardShiftTabAndIsoLeftTabBackwards) {
  struct Case {
    unsigned long keysym;
    bool shift;
    // Empty when the key does not move the focus, which differs from false, a move forwards.
    std::optional<bool> backwards;
  };
  // ISO_Left_Tab goes backwards with or without the shift flag, while plain Tab needs it.
  const Case cases[] = {
      {0xFF09, false, false}, {0xFF09, true, true},         {0xFE20, false, true},
      {0xFE20, true, true},   {0xFF0D, false, std::nullopt}, {0x20, true, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(focus_move_backwards(c.keysym, c.shift), c.backwards) << std::hex << c.keysym;
  }
}

TEST(KeyboardFocus, GrabsAndChildrenLeaveTheWindowFocusAlone) {
  // modes: 0 Normal, 1 Grab, 2 Ungrab, 3 WhileGrabbed; details: 2 Inferior, 3 Nonlinear,
  // 5 Pointer.
  struct Case {
    int mode;
    int detail;
    bool changes;
  };
  // The mode alone rules out 1 and 2, and detail 2 is ruled out even in mode 0; both values have
  // to allow a change.
  const Case cases[] = {{0, 3, true},  {3, 3, true},  {0, 5, true},
                        {1, 3, false}, {2, 3, false}, {0, 2, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(changes_window_focus(c.mode, c.detail), c.changes) << c.mode << " " << c.detail;
  }
}

}  // namespace
