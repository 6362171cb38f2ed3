#pragma once
#include <string_view>

// Offers one input event to the monitor window's widgets. Presses and releases go to
// them in their fixed order; keys go to the one widget with the keyboard focus, and Tab
// and Shift+Tab move that focus. Each returns true when something changed that must be
// painted (the caller then repaints).
bool route_key(unsigned long keysym, std::string_view typed, bool shift);
bool route_press(int x, int y, int button);
bool route_release(int x, int y, int button);
void route_motion(int x, int y);
// The pointer left the window; true when the graph's hover must be painted away.
bool route_leave();
// The window gained or lost the keyboard focus; true when a focus ring or caret changes.
bool route_window_focus(bool focused);
