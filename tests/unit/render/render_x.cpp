/*
 * Gives the render tests one X connection, a mapped window, single-pixel reads and scoped changes
 * of the global look. shared_test_display takes its name from display_for_children, which prefers
 * the one a parent process left in the environment and else uses a private server; an empty name
 * ends as a null Display.
 */
#include <gtest/gtest.h>

#include "tests/unit/render/render_x.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>

#include "tests/support/xvfb_server.h"

std::string display_for_children() {
  if (const char* inherited = std::getenv("HEATSTRIP_RENDER_TEST_DISPLAY")) return inherited;
  if (!use_private_display()) return {};
  const std::string name = XvfbServer::shared().display_name();
  setenv("HEATSTRIP_RENDER_TEST_DISPLAY", name.c_str(), 1);
  return name;
}

Display* shared_test_display() {
  // Runs once per process; a failure is kept as null too and not retried.
  static Display* display = [] {
    const std::string name = display_for_children();
    return name.empty() ? nullptr : XOpenDisplay(name.c_str());
  }();
  return display;
}

Window map_test_window(Display* display, int x, int y, int width, int height) {
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), x, y, unsigned(width),
                                      unsigned(height), 0, BlackPixel(display, screen),
                                      WhitePixel(display, screen));
  XMapWindow(display, window);
  XSync(display, False);
  return window;
}

uint32_t pixel_at(Display* display, Drawable drawable, int x, int y) {
  XImage* image = XGetImage(display, drawable, x, y, 1, 1, AllPlanes, ZPixmap);
  // A real result is masked to 24 bits, so this value can't be mistaken for a pixel.
  if (!image) return 0xdeadbeef;
  auto pixel = uint32_t(XGetPixel(image, 0, 0) & 0xffffff);
  XDestroyImage(image);
  return pixel;
}

RoundingOn::RoundingOn() : saved_(rounded_look()) {
  // An off value left in the environment would override enabled.
  unsetenv("QUILLKIT_ROUNDED");
  RoundedLook& look = rounded_look();
  look.enabled = true;
  look.shadow_opacity = 0.45;
  look.backdrop = Rgb{255, 255, 255};
}

RoundingOn::~RoundingOn() { rounded_look() = saved_; }

RoundingOff::RoundingOff() : saved_(rounded_look()) { rounded_look().enabled = false; }

RoundingOff::~RoundingOff() { rounded_look() = saved_; }
