#pragma once
#include "app/window/x_window_decisions.h"

union _XEvent;

/* Start-up steps of the top-level window, in the order main calls them */
// Opens DISPLAY into app_display, app_screen and app_gc; says so on standard error when
// it cannot.
bool open_app_display();
// Creates app_window (unmapped) with the theme's background.
void create_app_window(const WindowRequest& request);
// Sets the title, the event mask and everything a desktop reads, then maps the window:
// the class (taskbar grouping, window rules), the process and its host, the title in
// UTF-8, the input and state hints, the size hints, the icon, the protocols it answers
// (WM_DELETE_WINDOW, _NET_WM_PING) and, with --fullscreen, the fullscreen state.
void show_app_window(const WindowRequest& request);
// The "default" style (theme colours where a theme is picked, greys otherwise) and the
// "dark" style, both with the fixed font, drawing on the window; "default" becomes the
// set's default.
void setup_app_styles();

// Sets or clears the ICCCM urgency hint (WM_HINTS XUrgencyHint), which taskbars flash;
// the window's other hints stay.
void set_urgency_hint(bool urgent);

/* The window manager's messages */
// True when the event is a window manager's close request.
bool is_close_request(const _XEvent& event);
// Sends a window manager's ping back to it; true when the event was one.
bool answer_ping(const _XEvent& event);
