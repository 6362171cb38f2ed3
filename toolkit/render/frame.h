#pragma once
#include <functional>
#include <optional>
#include <vector>

#include "toolkit/render/pixel_rect.h"
#include "toolkit/render/render_mode.h"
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

/* Presentation */
// True when the exposure was repaired from the back buffer; false: repaint everything (the
// next repaint_frame does).
bool present_expose(Display* display, Window window, int x, int y, int width, int height);
// Fills the pixmap with the window's background, lets paint_widgets draw into it, and
// shows it in the window. Starting each frame from the bare background matters: shapes
// blend their soft edges and shadows with what lies under them, so painting over the
// previous frame would darken those shadows a little more on every repaint. The copy
// then answers later exposures when the mode keeps one, the window is viewable and
// exposures have begun. Holds the frame lock that with_last_frame waits for.
void repaint_frame(Display* display, Window window, unsigned long background_pixel,
                   const std::function<void(Drawable target)>& paint_widgets);

// One widget of a frame, in paint order.
struct FrameWidget {
  PixelRect extent;  // every pixel its paint can touch now
  bool changed = false;  // its state differs from the one the last frame painted
  std::function<void(Drawable target)> paint;
  // Where it paints other than its smooth body (empty: all of the extent), and whether
  // the change reached the body. A change to the content only repaints the content.
  PixelRect content;
  bool body_changed = true;
  // When not empty, all that the change can have altered (see WidgetChange).
  std::vector<PixelRect> parts;
};

// The same frame as above, repainting only what changed since the last one: the area the
// changed widgets covered then or cover now (or the few rectangles it is made of) is
// filled with the background, every widget that reaches it is painted again in order
// into a scratch pixmap, clipped to that area (a painter that sets a clip of its own may
// draw past it, which must not reach the back buffer), smooth shapes only inside the
// area, and only that area is copied to the back buffer and the window. The
// result is pixel for pixel the frame a repaint of everything would give. The whole frame
// is painted the first time, after invalidate_frame, for another window or size, or when
// most of the window changed. Holds the frame lock that with_last_frame waits for.
void repaint_frame(Display* display, Window window, unsigned long background_pixel,
                   const std::vector<FrameWidget>& widgets);
// The next repaint_frame paints everything: the window's contents are not known to be the
// last frame (an exposure the back buffer did not answer). It asks the server for the
// window's attributes again, too.
void invalidate_frame();
// The window's size, depth and map state, once asked for, are kept between the frames of
// the repaint_frame that repaints only what changed, sparing a round trip to the server
// on every frame. The event loop calls this when the server reports a change of them
// (ConfigureNotify, MapNotify, UnmapNotify, ReparentNotify).
void forget_window_attributes();

/* The last frame, for another thread */
// Runs `read` with the pixmap and size of the last frame painted for `window`, while no
// frame can be painted, so that it never sees one half-painted. The pixmap holds what the
// program drew, whatever covers the window, wherever it is, mapped or not. False, without
// calling `read`, when no frame of this window was painted yet. Any thread; `read` makes
// X requests of its own but must not paint.
bool with_last_frame(Window window,
                     const std::function<void(Pixmap pixmap, int width, int height)>& read);

/* Expose geometry (pure) */
// What the back buffer copies to answer an exposure of (x, y, width, height) on a buffer of
// buffer_width x buffer_height: the clipped rectangle in dirty mode, the whole buffer in
// retained mode or for an empty rectangle; nothing when the rectangle misses the buffer.
std::optional<CopyRect> expose_copy_rect(RenderMode mode, int x, int y, int width, int height,
                                         int buffer_width, int buffer_height);
