#pragma once
#include <string>
#include <vector>

#include "toolkit/render/style.h"
#include "toolkit/render/x_forward.h"

struct Theme;

/* Fixed values of this application */
inline constexpr const char* application_name = "heatstrip";
inline constexpr const char* application_version = "1.0.0";
// The window's own fixed values are in app/window/x_window_decisions.h.

/* Process-wide state, written once while the program starts */
extern Display* app_display;
extern int app_screen;
extern Window app_window;
// The window's background; every frame is painted over it.
extern unsigned long app_background_pixel;
extern GC app_gc;
extern StyleSet app_styles;
extern const Theme* app_theme;

// The values this application logs, in column order.
extern const std::vector<std::string> log_field_names;
