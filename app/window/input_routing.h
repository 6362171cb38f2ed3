#pragma once
#include <string_view>

// Offers one input event to the monitor window's widgets. Presses and releases go to
// them in their fixed order; keys go to the one widget with the keyboard focus, and Tab
// and Shift+Tab move that focus. Each returns true when something changed that must be
// painted (the caller then repaints); what a widget paints itself is not.
bool route_key(unsigned long keysym, std::string_view typed, bool shift);
bool route_press(int x, int y, int button);
bool route_release(int x, int y, int button);
// To an entry that drag-selects, otherwise to the graph, which may pan.
bool route_motion(int x, int y);
// The pointer left the window.
void route_leave();
// The window gained or lost the keyboard focus; true when a focus ring or caret changes.
bool route_window_focus(bool focused);
