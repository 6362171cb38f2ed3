#pragma once
#include <string_view>

// Offers one input event to the monitor window's widgets in their fixed order. Each
// returns true when a widget consumed it (the caller then repaints); route_key repaints
// itself as the routing goes.
bool route_key(unsigned long keysym, std::string_view typed);
bool route_press(int x, int y, int button);
bool route_release(int x, int y, int button);
void route_motion(int x, int y);
// The pointer left the window; true when the graph's hover must be painted away.
bool route_leave();
