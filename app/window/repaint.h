#pragma once
#include "toolkit/render/x_forward.h"

// Shows the widgets in their table's order over the window's background and keeps the
// frame as the back buffer. Only the widgets whose state changed since the last frame,
// and what they overlap, are painted again; the window ends up exactly as a repaint of
// everything would leave it.
void repaint_all();

// Paints every widget in order into `target`, which holds the bare background.
void paint_monitor_widgets(Drawable target);
