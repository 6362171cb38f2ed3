#include "toolkit/render/frame_canvas.h"

#include <X11/Xlib.h>

namespace {
FrameCanvas* canvas_now = nullptr;
}

FrameCanvas* active_canvas() { return canvas_now; }

void begin_canvas(FrameCanvas* canvas) { canvas_now = canvas; }

void end_canvas() { canvas_now = nullptr; }

void begin_canvas_widget(Display* display, int index) {
  if (!canvas_now) return;
  canvas_now->current = index;
  canvas_now->start_serial = XNextRequest(display);
  canvas_now->shapes_drawn = 0;
}

bool widget_has_drawn(Display* display, const FrameCanvas& canvas) {
  return XNextRequest(display) != canvas.start_serial;
}

bool bare_under(const FrameCanvas& canvas, const PixelRect& area, bool current_has_drawn) {
  if (current_has_drawn) return false;
  const PixelRect seen = intersection(area, canvas.clip);
  for (int i = 0; i < canvas.current && i < int(canvas.widgets.size()); ++i) {
    if (overlaps(canvas.widgets[i].extent, seen)) return false;
  }
  return true;
}

Underlay underlay_of(const FrameCanvas& canvas, const PixelRect& area, bool current_has_drawn) {
  Underlay under{canvas.background, canvas.width, canvas.height, {}};
  const int count = int(canvas.widgets.size());
  for (int i = 0; i < canvas.current && i < count; ++i) {
    const CanvasWidget& widget = canvas.widgets[i];
    if (!overlaps(widget.extent, area)) continue;
    under.painted.push_back({i, widget.body_version});
    if (overlaps(widget.content, area)) under.painted.push_back({i, widget.content_version});
  }
  if (current_has_drawn && canvas.current >= 0 && canvas.current < count) {
    const CanvasWidget& widget = canvas.widgets[canvas.current];
    under.painted.push_back({canvas.current, widget.body_version});
    under.painted.push_back({canvas.current, widget.content_version});
  }
  return under;
}
