#pragma once
#include <string>

#include "toolkit/render/x_forward.h"

// Writes the last frame painted for `window` (the back buffer, not the window on the
// screen) as a PNG file at path: what the program drew, at the window's size, whatever
// covers the window and wherever it is. Any thread; waits while a frame is painted. On
// false, error holds one line.
bool capture_frame(Display* display, Window window, const std::string& path, std::string& error);
