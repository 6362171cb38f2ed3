#pragma once
#include <string>
#include <vector>

#include "toolkit/render/style.h"
#include "toolkit/render/x_forward.h"

struct Theme;

/* Fixed values of this application */
inline constexpr const char* application_name = "heatstrip";
inline constexpr const char* application_version = "1.0.0";
inline constexpr const char* window_title = "heatstrip - util_corvid";
inline constexpr int default_window_x = 20;
inline constexpr int default_window_y = 20;
inline constexpr int default_window_width = 960;
inline constexpr int default_window_height = 680;
inline constexpr int window_border_width = 1;
// KeyPress, ButtonPress, ButtonRelease, LeaveWindow, PointerMotion, Exposure,
// StructureNotify, FocusChange.
inline constexpr long window_event_mask = 0x22806D;
inline constexpr const char* style_font_name = "-misc-fixed-medium-r-normal--13-*";

/* Process-wide state, written once by the entry */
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
