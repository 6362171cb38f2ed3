#pragma once
#include <functional>
#include <optional>
#include <span>

#include "toolkit/render/render_mode.h"
#include "toolkit/render/x_forward.h"

// The retained copy of the window that answers Expose events in the dirty and retained
// modes, and the repaint that refreshes it.

struct BackBuffer {
  Pixmap pixmap = 0;
  int width = 0;
  int height = 0;
  Window window = 0;
  bool valid = false;
};

// An area of the window cleared to its background before the widgets paint.
struct ClearArea {
  int x, y, width, height;
};

struct CopyRect {
  int x, y, width, height;
};

/* Process-wide state */
extern BackBuffer back_buffer;
// Set by the first present_expose; until then repaints take no copy.
extern bool presented;

/* Presentation */
// True when the exposure was repaired from the back buffer; false: repaint everything.
bool present_expose(Display* display, Window window, int x, int y, int width, int height);
// Clears the areas, paints, flushes, then refreshes the back buffer when the mode keeps one.
void repaint_frame(Display* display, Window window, std::span<const ClearArea> clear_areas,
                   const std::function<void()>& paint_widgets);
// The copy half of repaint_frame.
void refresh_back_buffer(Display* display, Window window);

/* Expose geometry (pure) */
// What the back buffer copies to answer an exposure of (x, y, width, height) on a buffer of
// buffer_width x buffer_height: the clipped rectangle in dirty mode, the whole buffer in
// retained mode or for an empty rectangle; nothing when the rectangle misses the buffer.
std::optional<CopyRect> expose_copy_rect(RenderMode mode, int x, int y, int width, int height,
                                         int buffer_width, int buffer_height);
