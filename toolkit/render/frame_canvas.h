#pragma once
#include <cstdint>
#include <utility>
#include <vector>

#include "toolkit/render/pixel_rect.h"
#include "toolkit/render/x_forward.h"

// What the frame being painted knows about the drawable it paints into, for the smooth
// shapes: which pixels count in this frame, where nothing but the background lies yet,
// and a value that changes whenever what lies under a shape may have changed. The frame
// code fills it in; between frames there is none, and shapes read the drawable back.

struct CanvasWidget {
  PixelRect extent;       // every pixel its paint can touch
  PixelRect content;      // where it paints other than its body
  uint64_t body_version = 0;     // changes whenever its body does
  uint64_t content_version = 0;  // changes whenever anything else does
};

struct FrameCanvas {
  Drawable target = 0;
  int width = 0, height = 0;
  PixelRect clip;            // only these pixels count in this frame
  // When not empty, only the pixels of these (which clip bounds) are painted and shown;
  // the rest of clip is left as it was in the target and must not be read.
  std::vector<PixelRect> parts;
  uint32_t background = 0;   // 0xRRGGBB the frame was filled with
  std::vector<CanvasWidget> widgets;  // the frame's widgets in paint order
  int current = -1;          // the widget painting now
  unsigned long start_serial = 0;  // the X request serial when it began
  int shapes_drawn = 0;      // smooth shapes it has drawn so far
  // The contexts clip_to_frame limited to the parts, set free again when the frame ends.
  Display* display = nullptr;
  std::vector<GC> clipped;
};

// The canvas of the frame being painted, or nullptr between frames.
FrameCanvas* active_canvas();
void begin_canvas(FrameCanvas* canvas);
void end_canvas();
// Before widget `index` paints.
void begin_canvas_widget(Display* display, int index);
// True once the current widget has sent any request since it began: it may have drawn.
bool widget_has_drawn(Display* display, const FrameCanvas& canvas);
// Whether the frame being painted repaints only some parts of the window.
bool frame_is_partial();
// Clips gc to the parts the frame being painted repaints, within `within` when given;
// outside a partial frame to `within` alone, or not at all. Painters call it where they
// would set or clear a clip, so that what they draw beyond the damage costs the server
// nothing. Setting the clip does not count as drawing.
void clip_to_frame(Display* display, GC gc, const PixelRect* within = nullptr);
// False when nothing drawn inside `area` can show: the frame being painted repaints only
// parts of the window, and they all miss it. Painters leave such drawing out.
bool frame_reaches(const PixelRect& area);

/* Pure questions about the canvas */
// True when nothing but the background can lie under `area`: no widget before the current
// one reaches it, and the current one has drawn nothing yet.
bool bare_under(const FrameCanvas& canvas, const PixelRect& area, bool current_has_drawn);
// What decides the pixels under a shape: the background, the drawable's size, and which
// widgets (in which versions) have painted there before it: those before the current one
// that reach the area (their content's version only where the content reaches it), and
// the current one once it has drawn. Equal underlays hold equal
// pixels, since a paint is a function of the widget's state.
struct Underlay {
  uint32_t background = 0;
  int width = 0, height = 0;
  std::vector<std::pair<int, uint64_t>> painted;  // widget index, a version of it
  friend bool operator==(const Underlay&, const Underlay&) = default;
};
Underlay underlay_of(const FrameCanvas& canvas, const PixelRect& area, bool current_has_drawn);
