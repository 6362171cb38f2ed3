#pragma once
#include "app/window/window_setup.h"

/* Start-up steps of the top-level window, in the order the entry calls them */
// Opens DISPLAY into app_display and app_screen; says so on standard error when it cannot.
bool open_app_display();
// Creates app_window (unmapped) with the theme's background.
void create_app_window(const WindowRequest& request);
// Title, event mask and the properties desktops read, then maps the window.
void show_app_window(const WindowRequest& request);
