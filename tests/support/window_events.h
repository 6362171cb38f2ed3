#pragma once
#include <X11/Xlib.h>

// Events as the server would send them to a window, made up for tests and benchmarks that
// feed them to the program's own dispatch. The caller fills in the display and window.

inline XEvent button_event(int type, int x, int y, unsigned button) {
  XEvent event{};
  event.type = type;
  event.xbutton.x = x;
  event.xbutton.y = y;
  event.xbutton.button = button;
  event.xbutton.same_screen = True;
  return event;
}

inline XEvent motion_event(int x, int y) {
  XEvent event{};
  event.type = MotionNotify;
  event.xmotion.x = x;
  event.xmotion.y = y;
  event.xmotion.same_screen = True;
  return event;
}

// The pointer left for the window's parent.
inline XEvent leave_event() {
  XEvent event{};
  event.type = LeaveNotify;
  event.xcrossing.detail = NotifyAncestor;
  return event;
}

// The key that gives `keysym` on the server's keymap, without modifiers.
inline XEvent key_event(Display* display, unsigned long keysym) {
  XEvent event{};
  event.type = KeyPress;
  event.xkey.keycode = XKeysymToKeycode(display, keysym);
  event.xkey.same_screen = True;
  return event;
}

inline XEvent expose_event(int x, int y, int width, int height) {
  XEvent event{};
  event.type = Expose;
  event.xexpose.x = x;
  event.xexpose.y = y;
  event.xexpose.width = width;
  event.xexpose.height = height;
  return event;
}
