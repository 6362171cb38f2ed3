#pragma once
#include <string>

#include "toolkit/render/x_forward.h"

// Grabs the window's pixels and writes them as a PNG file at path. width and height are
// used only when the window's size cannot be asked for. The caller holds the display lock
// for the whole call, which takes at least 300 ms. On false, error holds one line.
bool capture_window(Display* display, Window window, int width, int height, const std::string& path,
                    std::string& error);
