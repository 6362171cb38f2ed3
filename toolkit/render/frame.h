#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "toolkit/render/pixel_rect.h"
#include "toolkit/render/render_mode.h"
#include "toolkit/render/smooth_rect.h"
#include "toolkit/render/x_forward.h"

// Every frame is painted off screen into the back buffer's pixmap, then copied to the
// window. In the dirty and retained modes the same pixmap then answers Expose events.

struct BackBuffer {
  Pixmap pixmap = 0;
  int width = 0;
  int height = 0;
  Window window = 0;
  bool valid = false;
};

struct CopyRect {
  int x, y, width, height;
};

/* Process-wide state */
extern BackBuffer back_buffer;
// Set by the first present_expose; until then repaints take no copy.
extern bool presented;

/* What the frame knows of a window without asking the server */
// The window's size and depth and whether it is viewable, as its owner learns them from
// the window's own events (ConfigureNotify, MapNotify, UnmapNotify): told them, frames and
// exposures of that window need no round trip to learn them. Any other window is asked.
struct WindowState {
  Window window = 0;
  int width = 0, height = 0, depth = 0;
  bool viewable = false;
};
// Main thread. The window followed replaces any followed before.
void follow_window(const WindowState& state);
void note_window_size(Window window, int width, int height);
void note_window_viewable(Window window, bool viewable);
// What is known of `window`, or what the server says of it; false when it says nothing.
bool window_state(Display* display, Window window, WindowState& state);

/* Presentation */
// True when the exposure was repaired from the back buffer; false: repaint everything.
bool present_expose(Display* display, Window window, int x, int y, int width, int height);

// One painter of a frame, and where its drawing reaches, besides the shadows of its smooth
// shapes, which the frame sees for itself.
struct FramePainter {
  PixelRect reach;
  std::function<void(Drawable target)> paint;
};

// Fills the pixmap with the window's background, lets the painters draw into it in their
// order, and copies it to the window once. Starting each frame from the bare background
// matters: shapes blend their soft edges and shadows with what lies under them, so
// painting over the previous frame would darken those shadows a little more on every
// repaint. Under a smooth shape the frame knows every pixel while no painter's drawing
// reaches there (its own painter has drawn nothing yet): the background, and the shapes
// it composited there itself; such a shape is composited in memory, without reading the
// pixmap back. The copy then answers later exposures when the
// mode keeps one, the window is viewable and exposures have begun. Holds the frame lock
// that with_last_frame waits for.
void repaint_frame(Display* display, Window window, unsigned long background_pixel,
                   const std::vector<FramePainter>& painters);
// The same with one painter that may draw anywhere.
void repaint_frame(Display* display, Window window, unsigned long background_pixel,
                   const std::function<void(Drawable target)>& paint);

// Paints over part of the last frame of `window`: `paint` draws into the back buffer, all
// of it inside `areas`, and just those areas are then shown in the window. Without a
// frame of `window` to paint over, `paint` draws straight into the window. Holds the
// frame lock. The requests stay in Xlib's buffer: these small repaints answer input, and
// the event loop's next look at its queue sends them, one write for every event it
// handled (a flush of its own would cost a read of the connection more).
void repaint_areas(Display* display, Window window, const std::vector<PixelRect>& areas,
                   const std::function<void(Drawable target)>& paint);

/* The last frame, for another thread */
// Runs `read` with the pixmap and size of the last frame painted for `window`, while no
// frame can be painted, so that it never sees one half-painted. The pixmap holds what the
// program drew, whatever covers the window, wherever it is, mapped or not. False, without
// calling `read`, when no frame of this window was painted yet. Any thread; `read` makes
// X requests of its own but must not paint.
bool with_last_frame(Window window,
                     const std::function<void(Pixmap pixmap, int width, int height)>& read);

/* The frame being painted, for the smooth shapes */
// A smooth shape drawn into the frame: its buffer's key and top-left corner, its ink, and
// whether it was composited over pixels the frame knew. A solid fill is kept the same way,
// with its colour instead of a key: its ink is the rectangle filled.
struct FrameShape {
  SmoothRectKey key;
  int left = 0, top = 0;
  PixelRect ink;
  bool known = false;
  std::optional<uint32_t> fill;  // 0xRRGGBB of a solid fill
};
struct FrameCanvas {
  Drawable target = 0;
  int width = 0, height = 0;
  uint32_t background = 0;  // 0xRRGGBB the frame was filled with
  std::vector<PixelRect> reached;  // by the earlier painters that drew
  std::vector<FrameShape> shapes;  // in the order they were drawn
  unsigned long start_serial = 0;  // the X request serial when the current painter began
};
// The canvas of the frame being painted, or nullptr between frames.
FrameCanvas* active_canvas();
// True when the frame knows every pixel under `area` of its target: the current painter
// has sent no request yet, no earlier painter reached the area, and each shape drawn over
// it was composited over known pixels. They are then the background with those shapes
// composited over it in order.
bool knows_under(const FrameCanvas& canvas, const PixelRect& area, unsigned long next_serial);
// Fills `area` of `d` with `pixel` (the GC's foreground is left at it). When it is the
// current painter's first drawing into the frame, the frame keeps it among what it knows,
// so that a smooth shape drawn over it later needs no read-back.
void fill_known(Display* display, Drawable d, GC gc, const PixelRect& area, unsigned long pixel);

/* Copies to the window (pure) */
// The rectangles to copy to show `areas`: any two whose bounding box is not much larger
// than the two of them become that box, since a request costs the server as much as a
// few thousand pixels do. Holds every pixel of `areas`, perhaps a few more.
std::vector<PixelRect> copies_for(std::vector<PixelRect> areas);

/* Expose geometry (pure) */
// What the back buffer copies to answer an exposure of (x, y, width, height) on a buffer of
// buffer_width x buffer_height: the clipped rectangle in dirty mode, the whole buffer in
// retained mode or for an empty rectangle; nothing when the rectangle misses the buffer.
std::optional<CopyRect> expose_copy_rect(RenderMode mode, int x, int y, int width, int height,
                                         int buffer_width, int buffer_height);
