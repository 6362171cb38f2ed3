#pragma once
#include <functional>
#include <optional>

#include "app/window/monitor_layout.h"

/* One keyboard focus for the monitor window, decided without a server */

// Entries, buttons, the graph and the list take the focus; labels never do.
bool takes_keyboard_focus(WidgetKind kind);

// The row Tab (or Shift+Tab, `backwards`) moves the focus to from `current` (-1: none
// yet): the next row of the table, in its order and round again, that takes the focus and
// that `can_focus` allows (visible and enabled). -1 when no row can have it.
int next_focus_row(int current, bool backwards, const std::function<bool(int row)>& can_focus);

// Whether a key moves the focus: Tab forward, Shift+Tab (or ISO_Left_Tab, what Shift+Tab
// gives on most keymaps) backwards; nothing for any other key.
std::optional<bool> focus_move_backwards(unsigned long keysym, bool shift);

// Whether a FocusIn or FocusOut event changes the window's keyboard focus: not while a
// keyboard grab begins or ends (a window manager's Alt+Tab holds the keyboard for a
// moment), and not when the focus only moves to or from a child of the window.
bool changes_window_focus(int mode, int detail);
