/*
 * Tracks the canvas of the frame being painted and answers what lies under a shape and which parts
 * are being repainted. The frame code calls begin_canvas, then begin_canvas_widget before each
 * widget paints, then end_canvas. Request serials tell whether the current widget has drawn, and
 * clip_to_frame adjusts them so that clipping does not count. bare_under and underlay_of work from
 * the canvas passed in, relying on its widgets being in paint order.
 */
#include "toolkit/render/frame_canvas.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace {

FrameCanvas* canvas_now = nullptr;

// XRectangle holds 16-bit positions. Clamping turns 40000 into 32767, where a plain cast would
// wrap it to -25536.
short to_short(int v) { return static_cast<short>(std::clamp(v, -32768, 32767)); }

}  // namespace

FrameCanvas* active_canvas() { return canvas_now; }

// Only the pointer is kept, so the canvas must outlive the matching end_canvas call.
void begin_canvas(FrameCanvas* canvas) { canvas_now = canvas; }

void end_canvas() {
  if (canvas_now) {
    // A clip stays on a GC after the frame, so each one limited to the parts is released here.
    // Those GCs must still exist at this point.
    for (GC gc : canvas_now->clipped) XSetClipMask(canvas_now->display, gc, None);
    canvas_now->clipped.clear();
  }
  canvas_now = nullptr;
}

void begin_canvas_widget(Display* display, int index) {
  if (!canvas_now) return;
  canvas_now->current = index;
  canvas_now->start_serial = XNextRequest(display);
  canvas_now->shapes_drawn = 0;
}

bool widget_has_drawn(Display* display, const FrameCanvas& canvas) {
  return XNextRequest(display) != canvas.start_serial;
}

bool frame_is_partial() { return canvas_now && !canvas_now->parts.empty(); }

bool frame_reaches(const PixelRect& area) {
  if (!frame_is_partial()) return true;
  return std::any_of(canvas_now->parts.begin(), canvas_now->parts.end(),
                     [&](const PixelRect& part) { return overlaps(part, area); });
}

void clip_to_frame(Display* display, GC gc, const PixelRect* within) {
  // Taken before any clip request, to tell at the end whether the widget had already sent
  // something.
  const unsigned long before = XNextRequest(display);
  if (!frame_is_partial()) {
    if (within) {
      XRectangle rect{to_short(within->x0), to_short(within->y0),
                      static_cast<unsigned short>(std::max(within->width(), 0)),
                      static_cast<unsigned short>(std::max(within->height(), 0))};
      XSetClipRectangles(display, gc, 0, 0, &rect, 1, Unsorted);
    } else {
      XSetClipMask(display, gc, None);
    }
  } else {
    // A region, since clip rectangles must not overlap and the parts may.
    Region region = XCreateRegion();
    for (const PixelRect& part : canvas_now->parts) {
      // If no part meets `within`, the region stays empty and the GC then draws nothing, which is
      // what a widget outside the damage needs.
      const PixelRect r = within ? intersection(part, *within) : part;
      if (r.empty()) continue;
      XRectangle rect{to_short(r.x0), to_short(r.y0), static_cast<unsigned short>(r.width()),
                      static_cast<unsigned short>(r.height())};
      XUnionRectWithRegion(&rect, region, region);
    }
    XSetRegion(display, gc, region);
    XDestroyRegion(region);
    canvas_now->display = display;
    // Painters may clip the same GC many times in a frame; listing it once is enough for
    // end_canvas to reset it.
    if (std::find(canvas_now->clipped.begin(), canvas_now->clipped.end(), gc) ==
        canvas_now->clipped.end()) {
      canvas_now->clipped.push_back(gc);
    }
  }
  // Moves the start only if nothing had been sent before. With start and before both 50 and the
  // next serial now 52, start becomes 52 and widget_has_drawn stays false. Had the widget drawn
  // already, start is left alone so that the drawing is not forgotten.
  if (canvas_now && canvas_now->start_serial == before) {
    canvas_now->start_serial = XNextRequest(display);
  }
}

bool bare_under(const FrameCanvas& canvas, const PixelRect& area, bool current_has_drawn) {
  if (current_has_drawn) return false;
  // Pixels outside the clip do not count in this frame, so a widget overlapping the area only
  // there does not spoil it.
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
    // For a widget 0 with body version 3 and content version 7, an area touching only its extent
    // records {0, 3}; one that also touches its content adds {0, 7}. A content change elsewhere
    // thus leaves the underlay equal.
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
