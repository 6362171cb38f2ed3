#include "toolkit/render/frame.h"

#include <X11/Xlib.h>

#include <algorithm>

BackBuffer back_buffer;
bool presented = false;

std::optional<CopyRect> expose_copy_rect(RenderMode mode, int x, int y, int width, int height,
                                         int buffer_width, int buffer_height) {
  if (mode == RenderMode::dirty && width > 0 && height > 0) {
    const int x0 = std::max(x, 0);
    const int y0 = std::max(y, 0);
    const int x1 = std::min(x + width, buffer_width);
    const int y1 = std::min(y + height, buffer_height);
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return CopyRect{x0, y0, x1 - x0, y1 - y0};
  }
  return CopyRect{0, 0, buffer_width, buffer_height};
}

bool present_expose(Display* display, Window window, int x, int y, int width, int height) {
  presented = true;
  const RenderMode mode = render_mode();
  if (mode == RenderMode::immediate) return false;
  BackBuffer& buffer = back_buffer;
  if (!buffer.valid || !buffer.pixmap || buffer.window != window) return false;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  if (attributes.width != buffer.width || attributes.height != buffer.height) {
    buffer.valid = false;
    return false;
  }
  if (auto copy = expose_copy_rect(mode, x, y, width, height, buffer.width, buffer.height)) {
    XCopyArea(display, buffer.pixmap, window, DefaultGCOfScreen(attributes.screen), copy->x,
              copy->y, unsigned(copy->width), unsigned(copy->height), copy->x, copy->y);
  }
  XFlush(display);
  return true;
}

void refresh_back_buffer(Display* display, Window window) {
  if (render_mode() == RenderMode::immediate || !presented) return;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return;
  if (attributes.map_state != IsViewable) return;

  BackBuffer& buffer = back_buffer;
  if (buffer.window != window) {
    buffer.valid = false;
    buffer.window = window;
  }
  const bool same_size = attributes.width == buffer.width && attributes.height == buffer.height;
  if (!buffer.pixmap || !same_size) {
    if (buffer.pixmap) XFreePixmap(display, buffer.pixmap);
    buffer.pixmap = XCreatePixmap(display, window, unsigned(attributes.width),
                                  unsigned(attributes.height), unsigned(attributes.depth));
    buffer.width = attributes.width;
    buffer.height = attributes.height;
  }
  XCopyArea(display, window, buffer.pixmap, DefaultGCOfScreen(attributes.screen), 0, 0,
            unsigned(buffer.width), unsigned(buffer.height), 0, 0);
  buffer.valid = true;
}

void repaint_frame(Display* display, Window window, std::span<const ClearArea> clear_areas,
                   const std::function<void()>& paint_widgets) {
  for (const ClearArea& area : clear_areas) {
    XClearArea(display, window, area.x, area.y, unsigned(area.width), unsigned(area.height),
               False);
  }
  if (paint_widgets) paint_widgets();
  XFlush(display);
  refresh_back_buffer(display, window);
}
