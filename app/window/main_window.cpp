/*
 * Brings the top-level window up in three steps that hand over through the app_ globals. Opening
 * the display sets the connection, screen and graphics context; creating the window needs those,
 * and showing it needs the window. The window stays unmapped until the last step, which leaves
 * room for other start-up work in between.
 */
#include "app/window/main_window.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <optional>

#include "app/app_state.h"
#include "app/window/desktop_properties.h"
#include "app/window/window_setup.h"
#include "toolkit/render/x_errors.h"

// window_event_mask is defined apart from Xlib's masks and goes to XSelectInput as it is, so the
// two must agree.
static_assert(window_event_mask == (KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                                    LeaveWindowMask | PointerMotionMask | ExposureMask |
                                    StructureNotifyMask | FocusChangeMask));

namespace {

std::optional<unsigned long> allocate_in_default_colormap(ColorRequest16 request) {
  XColor color{};
  color.red = request.red;
  color.green = request.green;
  color.blue = request.blue;
  color.flags = DoRed | DoGreen | DoBlue;
  // XAllocColor returns zero when it cannot allocate the colour; the empty result leaves the
  // choice of another pixel to background_pixel.
  if (!XAllocColor(app_display, DefaultColormap(app_display, app_screen), &color)) {
    return std::nullopt;
  }
  // The server may have allocated the nearest colour it can show, not exactly the one requested.
  return color.pixel;
}

// Where and how large the command line asks the window to be on this screen.
WindowBox requested_window_box(const WindowRequest& request) {
  return window_box(request.fullscreen, request.width, request.height,
                    DisplayWidth(app_display, app_screen), DisplayHeight(app_display, app_screen));
}

}  // namespace

bool open_app_display() {
  app_display = XOpenDisplay(nullptr);
  if (!app_display) {
    std::fputs("heatstrip: cannot open display\n", stderr);
    return false;
  }
  app_screen = DefaultScreen(app_display);
  app_gc = DefaultGC(app_display, app_screen);
  return true;
}

void create_app_window(const WindowRequest& request) {
  app_background_pixel = background_pixel(app_theme, WhitePixel(app_display, app_screen),
                                          allocate_in_default_colormap);
  const WindowBox box = requested_window_box(request);
  app_window = XCreateSimpleWindow(app_display, RootWindow(app_display, app_screen), box.x, box.y,
                                   unsigned(box.width), unsigned(box.height), window_border_width,
                                   BlackPixel(app_display, app_screen), app_background_pixel);
  tolerate_errors_about_vanished_window(app_window);
}

void show_app_window(const WindowRequest& request) {
  XStoreName(app_display, app_window, window_title);
  // Selected before mapping, or the first MapNotify and Expose could be missed.
  XSelectInput(app_display, app_window, window_event_mask);
  // The box is computed again from the request, so the caller must pass the one create_app_window
  // got, or the hints would not describe the created window.
  set_desktop_properties(request, requested_window_box(request));
  XMapWindow(app_display, app_window);
}
