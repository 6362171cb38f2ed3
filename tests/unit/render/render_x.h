#pragma once
#include <cstdint>
#include <string>

#include "toolkit/render/rounded_look.h"
#include "toolkit/render/x_forward.h"

// X helpers shared by the render tests.

// One connection per test process, never closed: the toolkit's caches are keyed by the
// Display pointer, and a closed connection's address may come back for a new one.
Display* shared_test_display();

// The private server's display name, also exported to DISPLAY and to child processes
// (death tests re-run this binary; they reuse the parent's server instead of starting one).
std::string display_for_children();

// A mapped, viewable window with a white background and no border.
Window map_test_window(Display* display, int x, int y, int width, int height);

// 0xRRGGBB of one pixel of a drawable (24-bit TrueColor server).
uint32_t pixel_at(Display* display, Drawable drawable, int x, int y);

// Switches the smooth look on (dark theme values, white backdrop) for a scope.
class RoundingOn {
 public:
  RoundingOn();
  ~RoundingOn();

 private:
  RoundedLook saved_;
};

// Switches it off for a scope.
class RoundingOff {
 public:
  RoundingOff();
  ~RoundingOff();

 private:
  RoundedLook saved_;
};
