/*
 * Chains a handler in front of the Xlib error handler already in place. Two kinds of error are
 * answered with 0 and go no further; others are passed on. The tests behind that choice are plain
 * functions of numbers, so they need no display.
 */
#include "toolkit/render/x_errors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <atomic>

namespace {

XErrorHandler previous_handler = nullptr;
// Read by whichever thread's request failed.
std::atomic<unsigned long> vanishing_window{0};

int tolerate_failed_read_back(Display* display, XErrorEvent* event) {
  if (is_failed_read_back(event->error_code, event->request_code)) return 0;
  if (is_vanished_window_error(event->error_code, event->resourceid, vanishing_window)) return 0;
  return previous_handler ? previous_handler(display, event) : 0;
}

}  // namespace

bool is_failed_read_back(int error_code, int request_code) {
  return error_code == BadMatch && request_code == X_GetImage;
}

bool is_vanished_window_error(int error_code, unsigned long resource_id,
                              unsigned long window) {
  return window != 0 && resource_id == window &&
         (error_code == BadWindow || error_code == BadDrawable);
}

void install_x_error_handler() {
  XErrorHandler old = XSetErrorHandler(tolerate_failed_read_back);
  // On a second call XSetErrorHandler returns this same handler; storing it would make the handler
  // call itself without end.
  if (old != tolerate_failed_read_back) previous_handler = old;
}

void tolerate_errors_about_vanished_window(unsigned long window) { vanishing_window = window; }
