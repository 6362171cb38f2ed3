// The floor heatstrip's whole-process figures are held against: the least an Xlib client
// with a window of the same size can spend. It opens the display, creates a 960 x 680
// window where heatstrip puts its own, maps it and reads events until it is killed. It
// selects the pointer's motion, as heatstrip does, and draws nothing, so a pointer moved
// across it costs only what receiving the motion costs, in the program and in the server.
//
//   bare_window
#include <X11/Xlib.h>

#include <cstdio>

int main() {
  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("bare_window: cannot open display\n", stderr);
    return 1;
  }
  const int screen = DefaultScreen(display);
  const Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 20, 20, 960, 680, 1,
                                            BlackPixel(display, screen), WhitePixel(display, screen));
  XStoreName(display, window, "bare_window");
  XSelectInput(display, window, ExposureMask | PointerMotionMask | StructureNotifyMask);
  XMapWindow(display, window);
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
  }
}
