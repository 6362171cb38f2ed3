#pragma once

#include "app/window/window_setup.h"

union _XEvent;

// Everything a desktop reads from the top-level window, set before it is mapped: the
// class (taskbar grouping, window rules), the process and its host, the title in UTF-8,
// the input and state hints, the size hints, the icon, the protocols it answers
// (WM_DELETE_WINDOW, _NET_WM_PING) and, with --fullscreen, the fullscreen state. `box`
// is the place and size the window was created with.
void set_desktop_properties(const WindowRequest& request, const WindowBox& box);

// True when the event is a window manager's close request.
bool is_close_request(const _XEvent& event);
// Sends a window manager's ping back to it; true when the event was one.
bool answer_ping(const _XEvent& event);
