/*
 * Decides where Tab moves the focus and which focus events count, from plain numbers and the
 * widget table alone, without calling Xlib.
 */
#include "app/window/keyboard_focus.h"

namespace {

constexpr unsigned long tab = 0xFF09;
constexpr unsigned long iso_left_tab = 0xFE20;
// The X protocol's FocusIn/FocusOut modes and details.
constexpr int notify_grab = 1;
constexpr int notify_ungrab = 2;
constexpr int notify_inferior = 2;

}  // namespace

bool takes_keyboard_focus(WidgetKind kind) { return kind != WidgetKind::label; }

int next_focus_row(int current, bool backwards, const std::function<bool(int row)>& can_focus) {
  // Stepping back adds widget_count - 1 so the remainder never goes negative: with 15 rows, row 3
  // gives (3 + 14) % 15 = 2.
  const int step = backwards ? widget_count - 1 : 1;
  // With no focus yet, the start is chosen so that the first step lands on row 0, or on the last
  // row backwards.
  int row = current >= 0 ? current : (backwards ? 0 : widget_count - 1);
  // The last try is the current row itself, so a sole focusable widget keeps the focus.
  for (int tried = 0; tried < widget_count; ++tried) {
    row = (row + step) % widget_count;
    if (takes_keyboard_focus(monitor_widgets[row].kind) && can_focus(row)) return row;
  }
  return -1;
}

std::optional<bool> focus_move_backwards(unsigned long keysym, bool shift) {
  if (keysym == iso_left_tab) return true;
  if (keysym == tab) return shift;
  return std::nullopt;
}

bool changes_window_focus(int mode, int detail) {
  return mode != notify_grab && mode != notify_ungrab && detail != notify_inferior;
}
