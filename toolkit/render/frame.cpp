/*
 * Paints frames into one process-wide pixmap, copies them to the window, and answers exposures
 * from that pixmap while it is marked valid. repaint_frame fits the pixmap, fills the background
 * and runs the painters with a canvas recording what is known beneath them; repaint_areas later
 * draws over that result. A frame is kept for exposures only once present_expose has run, since
 * that sets the presented flag. Size and visibility come from the followed window's notes, or from
 * a server round trip for another window. Painting and with_last_frame exclude each other through
 * frame_lock.
 */
#include "toolkit/render/frame.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <climits>
#include <mutex>

BackBuffer back_buffer;
bool presented = false;

namespace {

// Held while a frame is painted into the back buffer's pixmap, and while another thread
// reads the last frame out of it. Taken before any Xlib lock, never inside one.
std::mutex frame_lock;

// The pixmap holds the last frame painted for back_buffer.window; false after a frame
// that had to be painted straight into the window.
bool frame_in_pixmap = false;

// Non-null only while paint_in_order runs. It points at a canvas on repaint_frame's stack, so a
// painter must not keep the pointer after it returns.
FrameCanvas* canvas_now = nullptr;

WindowState followed;

}  // namespace

void follow_window(const WindowState& state) { followed = state; }

void note_window_size(Window window, int width, int height) {
  if (window != followed.window) return;
  followed.width = width;
  followed.height = height;
}

void note_window_viewable(Window window, bool viewable) {
  if (window == followed.window) followed.viewable = viewable;
}

bool window_state(Display* display, Window window, WindowState& state) {
  // The test for 0 matters because followed.window is 0 until follow_window is called, and a null
  // window would otherwise match those defaults.
  if (window != 0 && window == followed.window) {
    state = followed;
    return true;
  }
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  state = {window, attributes.width, attributes.height, attributes.depth,
           attributes.map_state == IsViewable};
  return true;
}

FrameCanvas* active_canvas() { return canvas_now; }

// A serial that has moved past start_serial means the current painter sent something the canvas
// did not record, so nothing can be assumed. Shapes composited over unknown pixels spoil only the
// area their ink overlaps.
bool knows_under(const FrameCanvas& canvas, const PixelRect& area, unsigned long next_serial) {
  if (next_serial != canvas.start_serial) return false;
  for (const PixelRect& reach : canvas.reached) {
    if (overlaps(reach, area)) return false;
  }
  for (const FrameShape& shape : canvas.shapes) {
    if (!shape.known && overlaps(shape.ink, area)) return false;
  }
  return true;
}

void fill_known(Display* display, Drawable d, GC gc, const PixelRect& area, unsigned long pixel) {
  if (area.empty()) return;
  FrameCanvas* canvas = active_canvas();
  // Decided before the fill is issued, because the fill itself raises the serial. Drawing into
  // another drawable, or after an unrecorded request, is still done but not remembered.
  const bool first = canvas && canvas->target == d && XNextRequest(display) == canvas->start_serial;
  XSetForeground(display, gc, pixel);
  XFillRectangle(display, d, gc, area.x0, area.y0, unsigned(area.width()), unsigned(area.height()));
  if (!first) return;
  // Because start_serial then moves past this fill, a painter that sends nothing else looks to
  // paint_in_order as if it had not drawn. Its reach is not added to reached, and this recorded
  // shape stands for it instead.
  canvas->shapes.push_back({{}, 0, 0, area, true, uint32_t(pixel & 0xffffff)});
  // Everything this painter has sent so far is known: its next request starts afresh.
  canvas->start_serial = XNextRequest(display);
}

// Merges pairs greedily until no pair is worth joining. Two 10x10 areas at x 0 and 20 have a 30x10
// box: 300 is within 200 + 4096, so they merge. Two 100x100 areas at x 0 and 300 have a box of
// 40000, above 20000 + 4096, so they stay apart.
std::vector<PixelRect> copies_for(std::vector<PixelRect> areas) {
  constexpr long pixels_worth_a_request = 4096;
  std::erase_if(areas, [](const PixelRect& area) { return area.empty(); });
  // Each merge restarts the scan, since the larger box may now be worth joining with an area
  // already passed over. It ends because every merge removes one rectangle.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < areas.size() && !merged; ++i) {
      for (std::size_t j = i + 1; j < areas.size() && !merged; ++j) {
        const PixelRect both = bounding(areas[i], areas[j]);
        if (both.area() > areas[i].area() + areas[j].area() + pixels_worth_a_request) continue;
        areas[i] = both;
        areas.erase(areas.begin() + long(j));
        merged = true;
      }
    }
  }
  return areas;
}

std::optional<CopyRect> expose_copy_rect(RenderMode mode, int x, int y, int width, int height,
                                         int buffer_width, int buffer_height) {
  if (mode == RenderMode::dirty && width > 0 && height > 0) {
    // Clips to the buffer by edges, not by size: x = -5 and width = 20 on a buffer 100 wide give
    // x0 = 0 and x1 = 15, so 15 columns are copied.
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
  // Set even when this call returns false, so that the repaint the caller then makes can leave a
  // valid copy for the next exposure.
  presented = true;
  const RenderMode mode = render_mode();
  if (mode == RenderMode::immediate) return false;
  BackBuffer& buffer = back_buffer;
  if (!buffer.valid || !buffer.pixmap || buffer.window != window) return false;
  WindowState state;
  if (!window_state(display, window, state)) return false;
  // The window was resized since the frame was painted. The stale copy is dropped, and exposures
  // go unanswered here until repaint_frame makes a new one.
  if (state.width != buffer.width || state.height != buffer.height) {
    buffer.valid = false;
    return false;
  }
  // An exposure that misses the buffer copies nothing yet still counts as repaired, so the caller
  // does not repaint for it.
  if (auto copy = expose_copy_rect(mode, x, y, width, height, buffer.width, buffer.height)) {
    XCopyArea(display, buffer.pixmap, window, DefaultGC(display, DefaultScreen(display)), copy->x,
              copy->y, unsigned(copy->width), unsigned(copy->height), copy->x, copy->y);
  }
  XFlush(display);
  return true;
}

namespace {

// Gives the back buffer a pixmap of the window's size and depth; a new window or size
// makes its copy invalid until the next frame.
void fit_frame_pixmap(Display* display, const WindowState& state) {
  BackBuffer& buffer = back_buffer;
  if (buffer.window != state.window) {
    buffer.valid = false;
    buffer.window = state.window;
  }
  // An unchanged size keeps the pixmap and its valid flag, so steady repaints allocate nothing on
  // the server.
  if (buffer.pixmap && state.width == buffer.width && state.height == buffer.height) return;
  if (buffer.pixmap) XFreePixmap(display, buffer.pixmap);
  buffer.pixmap = XCreatePixmap(display, state.window, unsigned(state.width),
                                unsigned(state.height), unsigned(state.depth));
  buffer.width = state.width;
  buffer.height = state.height;
  buffer.valid = false;
}

// Copies between pixmaps and the window that are always whole: no GraphicsExpose or
// NoExpose event is wanted back for any of them.
GC copy_gc(Display* display) {
  // This is the display's shared default GC, so the exposure setting stays on it after the copy,
  // as does the foreground repaint_frame sets.
  GC gc = DefaultGC(display, DefaultScreen(display));
  XSetGraphicsExposures(display, gc, False);
  return gc;
}

void paint_in_order(Display* display, FrameCanvas& canvas,
                    const std::vector<FramePainter>& painters) {
  canvas_now = &canvas;
  for (const FramePainter& painter : painters) {
    if (!painter.paint) continue;
    canvas.start_serial = XNextRequest(display);
    painter.paint(canvas.target);
    // Comparing serials tells whether the painter sent any request beyond the fills already
    // recorded. A painter that sent none leaves its reach out, so later shapes there can still be
    // composited without a read-back.
    if (XNextRequest(display) != canvas.start_serial) canvas.reached.push_back(painter.reach);
  }
  canvas_now = nullptr;
}

}  // namespace

bool with_last_frame(Window window,
                     const std::function<void(Pixmap pixmap, int width, int height)>& read) {
  // The mutex is not recursive: calling repaint_frame, repaint_areas or with_last_frame from
  // inside the callback would lock it twice on one thread.
  std::lock_guard<std::mutex> hold(frame_lock);
  const BackBuffer& buffer = back_buffer;
  if (!buffer.pixmap || buffer.window != window) return false;
  read(buffer.pixmap, buffer.width, buffer.height);
  return true;
}

void repaint_frame(Display* display, Window window, unsigned long background_pixel,
                   const std::function<void(Drawable target)>& paint) {
  // The widest possible reach overlaps any non-empty area. It suits overlaps(), which only
  // compares edges; width() or area() on it would overflow int.
  repaint_frame(display, window, background_pixel,
                std::vector<FramePainter>{{{INT_MIN, INT_MIN, INT_MAX, INT_MAX}, paint}});
}

void repaint_frame(Display* display, Window window, unsigned long background_pixel,
                   const std::vector<FramePainter>& painters) {
  std::lock_guard<std::mutex> hold(frame_lock);
  WindowState state;
  if (!window_state(display, window, state)) {
    // Without a known size there is no pixmap to fit, so the painters draw straight into the
    // window with no active canvas. Clearing frame_in_pixmap sends later repaint_areas calls to
    // the window too.
    for (const FramePainter& painter : painters) {
      if (painter.paint) painter.paint(window);
    }
    XFlush(display);
    frame_in_pixmap = false;
    return;
  }
  fit_frame_pixmap(display, state);
  BackBuffer& buffer = back_buffer;
  GC gc = copy_gc(display);
  XSetForeground(display, gc, background_pixel);
  XFillRectangle(display, buffer.pixmap, gc, 0, 0, unsigned(buffer.width), unsigned(buffer.height));
  FrameCanvas canvas;
  canvas.target = buffer.pixmap;
  canvas.width = buffer.width;
  canvas.height = buffer.height;
  canvas.background = uint32_t(background_pixel & 0xffffff);
  paint_in_order(display, canvas, painters);
  XCopyArea(display, buffer.pixmap, window, gc, 0, 0, unsigned(buffer.width),
            unsigned(buffer.height), 0, 0);
  XFlush(display);
  frame_in_pixmap = true;
  // Before the first exposure presented is false, so the frame is shown but not kept: the first
  // present_expose returns false, and the repaint after it can set valid.
  buffer.valid = render_mode() != RenderMode::immediate && presented && state.viewable;
}

void repaint_areas(Display* display, Window window, const std::vector<PixelRect>& areas,
                   const std::function<void(Drawable target)>& paint) {
  std::lock_guard<std::mutex> hold(frame_lock);
  const BackBuffer& buffer = back_buffer;
  if (!frame_in_pixmap || !buffer.pixmap || buffer.window != window) {
    paint(window);
    return;
  }
  // The pixmap is updated first and stays the complete last frame, so its valid flag needs no
  // change and later exposures show the new pixels.
  paint(buffer.pixmap);
  GC gc = copy_gc(display);
  const PixelRect whole{0, 0, buffer.width, buffer.height};
  for (const PixelRect& area : copies_for(areas)) {
    // Areas may hang over the edge of the buffer; only the part inside it is copied.
    const PixelRect shown = intersection(area, whole);
    if (shown.empty()) continue;
    XCopyArea(display, buffer.pixmap, window, gc, shown.x0, shown.y0, unsigned(shown.width()),
              unsigned(shown.height()), shown.x0, shown.y0);
  }
}
