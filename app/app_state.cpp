/*
 * Defines the process-wide state, with its pointers null and its numbers zero until startup.
 */
#include "app/app_state.h"

Display* app_display = nullptr;
int app_screen = 0;
Window app_window = 0;
unsigned long app_background_pixel = 0;
GC app_gc = nullptr;
StyleSet app_styles;
const Theme* app_theme = nullptr;

const std::vector<std::string> log_field_names{"max_temp_millic", "battery_percent"};
