#pragma once
#include <vector>

#include "toolkit/render/frame.h"
#include "toolkit/render/x_forward.h"

// Paints every widget, in the table's order, into the back buffer over the window's
// background and shows it in the window in one copy; nothing before the window's first
// Expose, which brings the first frame.
void repaint_all();

// The frame's painters: one per widget, in the table's order, each with its reach.
std::vector<FramePainter> monitor_painters();

// Paints every widget in order into `target`, which holds the bare background.
void paint_monitor_widgets(Drawable target);
