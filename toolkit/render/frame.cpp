#include "toolkit/render/frame.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <mutex>

#include "toolkit/render/frame_canvas.h"
#include "toolkit/render/frame_plan.h"
#include "toolkit/render/smooth_draw.h"

BackBuffer back_buffer;
bool presented = false;

namespace {

// Held while a frame is painted into the back buffer's pixmap, and while another thread
// reads the last frame out of it. Taken before any Xlib lock, never inside one.
std::mutex frame_lock;

// What the last frame painted, for the next one to repaint only what changed.
struct FrameHistory {
  Window window = 0;
  // The back buffer holds the whole last frame.
  bool complete = false;
  std::vector<PixelRect> extents, contents;
  std::vector<uint64_t> body_versions, content_versions;
  // Partial frames are painted here first.
  Pixmap scratch = 0;
  int scratch_width = 0, scratch_height = 0;
};
FrameHistory history;
uint64_t last_version = 0;

struct KnownAttributes {
  Window window = 0;
  bool known = false;
  XWindowAttributes attributes{};
};
KnownAttributes known_attributes;

bool window_attributes(Display* display, Window window, XWindowAttributes& attributes) {
  KnownAttributes& known = known_attributes;
  if (known.known && known.window == window) {
    attributes = known.attributes;
    return true;
  }
  known.known = false;
  if (!XGetWindowAttributes(display, window, &attributes)) return false;
  known = {window, true, attributes};
  return true;
}

}  // namespace

void forget_window_attributes() { known_attributes.known = false; }

void invalidate_frame() {
  history.complete = false;
  forget_window_attributes();
}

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

namespace {

bool answered_from_buffer(Display* display, Window window, int x, int y, int width, int height) {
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

}  // namespace

bool present_expose(Display* display, Window window, int x, int y, int width, int height) {
  presented = true;
  if (answered_from_buffer(display, window, x, y, width, height)) return true;
  invalidate_frame();
  return false;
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
  history.complete = false;
  remember_drawable_size(buffer.pixmap, buffer.width, buffer.height);
}

Pixmap fit_scratch(Display* display, Window window, const XWindowAttributes& attributes) {
  const BackBuffer& buffer = back_buffer;
  if (history.scratch && history.scratch_width == buffer.width &&
      history.scratch_height == buffer.height) {
    return history.scratch;
  }
  if (history.scratch) XFreePixmap(display, history.scratch);
  history.scratch = XCreatePixmap(display, window, unsigned(buffer.width),
                                  unsigned(buffer.height), unsigned(attributes.depth));
  history.scratch_width = buffer.width;
  history.scratch_height = buffer.height;
  return history.scratch;
}

void fill(Display* display, Drawable d, GC gc, unsigned long pixel, const PixelRect& r) {
  XSetForeground(display, gc, pixel);
  XFillRectangle(display, d, gc, r.x0, r.y0, unsigned(r.width()), unsigned(r.height()));
}

void copy(Display* display, Drawable from, Drawable to, GC gc, const PixelRect& r) {
  XCopyArea(display, from, to, gc, r.x0, r.y0, unsigned(r.width()), unsigned(r.height()), r.x0,
            r.y0);
}

bool reaches(const PixelRect& extent, const FrameCanvas& canvas) {
  if (canvas.parts.empty()) return overlaps(extent, canvas.clip);
  return std::any_of(canvas.parts.begin(), canvas.parts.end(),
                     [&](const PixelRect& part) { return overlaps(extent, part); });
}

// Paints the widgets that reach canvas.clip into canvas.target, which holds the background
// there.
void paint_widgets_into(Display* display, FrameCanvas& canvas,
                        const std::vector<FrameWidget>& widgets) {
  begin_canvas(&canvas);
  for (int i = 0; i < int(widgets.size()); ++i) {
    if (!widgets[i].paint || !reaches(widgets[i].extent, canvas)) continue;
    begin_canvas_widget(display, i);
    widgets[i].paint(canvas.target);
  }
  end_canvas();
}

PixelRect content_of(const FrameWidget& widget) {
  return widget.content.empty() ? widget.extent : widget.content;
}

// New versions for the widgets that changed; all of them new when the last frame's list of
// widgets does not match.
void advance_versions(const std::vector<FrameWidget>& widgets, bool fresh) {
  history.body_versions.resize(widgets.size());
  history.content_versions.resize(widgets.size());
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    if (fresh || widgets[i].changed) history.content_versions[i] = ++last_version;
    if (fresh || (widgets[i].changed && widgets[i].body_changed)) history.body_versions[i] = ++last_version;
  }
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
  invalidate_frame();
  FrameWidget everything;
  everything.extent = {-(1 << 15), -(1 << 15), 1 << 15, 1 << 15};
  everything.changed = true;
  everything.paint = paint_widgets;
  repaint_frame(display, window, background_pixel, {everything});
}

void repaint_frame(Display* display, Window window, unsigned long background_pixel,
                   const std::vector<FrameWidget>& widgets) {
  std::lock_guard<std::mutex> hold(frame_lock);
  XWindowAttributes attributes;
  if (!window_attributes(display, window, attributes)) {
    for (const FrameWidget& widget : widgets) {
      if (widget.paint) widget.paint(window);
    }
    XFlush(display);
    history.complete = false;
    return;
  }
  fit_frame_pixmap(display, window, attributes);
  BackBuffer& buffer = back_buffer;
  GC gc = DefaultGCOfScreen(attributes.screen);
  // The copies below are from pixmaps that are always whole: no GraphicsExpose or
  // NoExpose event is wanted back for each frame.
  XSetGraphicsExposures(display, gc, False);

  const PixelRect whole{0, 0, buffer.width, buffer.height};
  const bool fresh = !history.complete || history.window != window ||
                     history.extents.size() != widgets.size();
  FramePlan plan;
  plan.full = true;
  plan.damage = whole;
  if (!fresh) {
    std::vector<WidgetChange> changes;
    changes.reserve(widgets.size());
    for (std::size_t i = 0; i < widgets.size(); ++i) {
      if (widgets[i].body_changed) {
        changes.push_back({history.extents[i], widgets[i].extent, widgets[i].changed,
                           widgets[i].parts});
      } else {
        changes.push_back({history.contents[i], content_of(widgets[i]), widgets[i].changed,
                           widgets[i].parts});
      }
    }
    plan = plan_frame(changes, whole);
  }
  // The versions follow the widgets' states, which an unknown window content leaves alone.
  advance_versions(widgets, history.window != window || history.extents.size() != widgets.size());

  FrameCanvas canvas;
  canvas.width = buffer.width;
  canvas.height = buffer.height;
  canvas.background = uint32_t(background_pixel & 0xffffff);
  canvas.widgets.reserve(widgets.size());
  for (std::size_t i = 0; i < widgets.size(); ++i) {
    canvas.widgets.push_back({widgets[i].extent, content_of(widgets[i]), history.body_versions[i],
                              history.content_versions[i]});
  }
  if (plan.full) {
    canvas.target = buffer.pixmap;
    canvas.clip = whole;
    fill(display, buffer.pixmap, gc, background_pixel, whole);
    paint_widgets_into(display, canvas, widgets);
    copy(display, buffer.pixmap, window, gc, whole);
  } else if (!plan.damage.empty()) {
    canvas.target = fit_scratch(display, window, attributes);
    canvas.clip = plan.damage;
    canvas.parts = plan.parts;
    for (const PixelRect& part : plan.parts) fill(display, canvas.target, gc, background_pixel, part);
    paint_widgets_into(display, canvas, widgets);
    for (const PixelRect& part : plan.parts) copy(display, canvas.target, buffer.pixmap, gc, part);
    for (const PixelRect& part : plan.parts) copy(display, buffer.pixmap, window, gc, part);
  }
  history.window = window;
  history.complete = true;
  history.extents.clear();
  history.contents.clear();
  for (const FrameWidget& widget : widgets) {
    history.extents.push_back(widget.extent);
    history.contents.push_back(content_of(widget));
  }
  XFlush(display);
  buffer.valid = render_mode() != RenderMode::immediate && presented &&
                 attributes.map_state == IsViewable;
}
