/*
 * Handles X events until the window is asked to close, then closes the connection and returns to
 * the caller.
 */
#include "app/event_loop.h"

#include <X11/Xlib.h>
#include <sys/select.h>

#include "app/app_state.h"

namespace {

bool is_delete_request(const XEvent& event) {
  // For a window manager protocol message the first long holds the protocol's atom; the cast
  // matches it to the unsigned Atom type.
  return event.type == ClientMessage &&
         static_cast<unsigned long>(event.xclient.data.l[0]) == app_wm_delete_window;
}

// True when the loop must end.
bool dispatch_event(const XEvent& event) {
  switch (event.type) {
    case ClientMessage:
      return is_delete_request(event);
    default:
      return false;
  }
}

void wait_for_connection() {
  int fd = ConnectionNumber(app_display);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  timeval timeout{1, 0};
  // Returns when data arrives or after one second. The result can be ignored because the caller
  // asks XPending again either way.
  select(fd + 1, &readable, nullptr, nullptr, &timeout);
}

}  // namespace

void run_event_loop() {
  for (;;) {
    // Events Xlib has already buffered never make the descriptor readable.
    while (XPending(app_display)) {
      XEvent event;
      XNextEvent(app_display, &event);
      if (dispatch_event(event)) {
        XCloseDisplay(app_display);
        // Cleared so that no pointer to the closed connection stays behind.
        app_display = nullptr;
        return;
      }
    }
    wait_for_connection();
  }
}
