#include "toolkit/render/frame.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>

#include "toolkit/render/smooth_draw.h"

BackBuffer back_buffer;
bool presented = false;

namespace {

// Held while a frame is painted into the back buffer's pixmap, and while another thread
// reads the last frame out of it. Taken before any Xlib lock, never inside one.
std::mutex frame_lock;

}  // namespace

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

namespace {

// Gives the back buffer a pixmap of the window's size and depth; a new window or size
// makes its copy invalid until the next frame.
void fit_frame_pixmap(Display* display, Window window, const XWindowAttributes& attributes) {
  BackBuffer& buffer = back_buffer;
  if (buffer.window != window) {
    buffer.valid = false;
    buffer.window = window;
  }
  if (buffer.pixmap && attributes.width == buffer.width && attributes.height == buffer.height) {
    return;
  }
  if (buffer.pixmap) XFreePixmap(display, buffer.pixmap);
  buffer.pixmap = XCreatePixmap(display, window, unsigned(attributes.width),
                                unsigned(attributes.height), unsigned(attributes.depth));
  buffer.width = attributes.width;
  buffer.height = attributes.height;
  buffer.valid = false;
  remember_drawable_size(buffer.pixmap, buffer.width, buffer.height);
}

}  // namespace

bool with_last_frame(Window window,
                     const std::function<void(Pixmap pixmap, int width, int height)>& read) {
  std::lock_guard<std::mutex> hold(frame_lock);
  const BackBuffer& buffer = back_buffer;
  if (!buffer.pixmap || buffer.window != window) return false;
  read(buffer.pixmap, buffer.width, buffer.height);
  return true;
}

void repaint_frame(Display* display, Window window, unsigned long background_pixel,
                   const std::function<void(Drawable target)>& paint_widgets) {
  std::lock_guard<std::mutex> hold(frame_lock);
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) {
    if (paint_widgets) paint_widgets(window);
    XFlush(display);
    return;
  }
  fit_frame_pixmap(display, window, attributes);
  BackBuffer& buffer = back_buffer;
  GC gc = DefaultGCOfScreen(attributes.screen);
  // The copies below are from a pixmap that is always whole: no GraphicsExpose or
  // NoExpose event is wanted back for each frame.
  XSetGraphicsExposures(display, gc, False);
  XSetForeground(display, gc, background_pixel);
  XFillRectangle(display, buffer.pixmap, gc, 0, 0, unsigned(buffer.width), unsigned(buffer.height));
  if (paint_widgets) paint_widgets(buffer.pixmap);
  XCopyArea(display, buffer.pixmap, window, gc, 0, 0, unsigned(buffer.width),
            unsigned(buffer.height), 0, 0);
  XFlush(display);
  buffer.valid = render_mode() != RenderMode::immediate && presented &&
                 attributes.map_state == IsViewable;
}
