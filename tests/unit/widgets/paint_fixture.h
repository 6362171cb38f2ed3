/*
 * Paints widgets into a real X window and reads the pixels back for comparison. SetUp creates a
 * window and GC on one shared connection and then installs the counting error handler; use_look
 * picks theme and rounding and fills the style set; make hands all of these to a widget factory.
 * The pixel readers sync with the server before they fetch an image, so they see what has been
 * painted. Theme and rounding are process-wide state, which TearDown puts back to none and off for
 * the next test.
 */
#pragma once
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "tests/support/xvfb_server.h"
#include "toolkit/render/color.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/style.h"
#include "toolkit/render/theme.h"

// Painting widgets on the test's private server, under a counting X error handler.

inline Display* watched_display = nullptr;
// Counts errors of the watched connection alone; SetUp sets it back to zero for each test.
inline int x_errors = 0;

// Returning from the handler lets the test go on, where Xlib's default handler would end the
// process at the first error.
inline int count_x_error(Display* display, XErrorEvent*) {
  if (display == watched_display) ++x_errors;
  return 0;
}

// The static is opened on the first call and then shared by the tests of the process, so TearDown
// frees the window and GC but leaves the connection open.
inline Display* test_display() {
  static Display* display = XvfbServer::shared().open_display();
  return display;
}

// Pixels of a drawable, 0xRRGGBB, row by row.
inline std::vector<uint32_t> read_pixels(Display* display, Drawable d, int width, int height) {
  XSync(display, False);
  std::vector<uint32_t> pixels;
  XImage* image = XGetImage(display, d, 0, 0, width, height, AllPlanes, ZPixmap);
  // A failed fetch gives an empty vector, which a caller can tell from its size.
  if (!image) return pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y) & 0xffffff);
  XDestroyImage(image);
  return pixels;
}

// A mapped 480 x 360 window with its own GC and the "default" style the application
// builds, painted under a counting X error handler.
class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    display = test_display();
    ASSERT_NE(display, nullptr) << "no X server";
    screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 480, 360, 0,
                                 BlackPixel(display, screen), WhitePixel(display, screen));
    // XGetImage on a window needs it to be viewable, so it is mapped before anything is read.
    XMapWindow(display, window);
    gc = XCreateGC(display, window, 0, nullptr);
    // Errors from the setup requests arrive during this sync, before the counting handler is in
    // place.
    XSync(display, False);
    watched_display = display;
    x_errors = 0;
    previous_handler = XSetErrorHandler(count_x_error);
  }

  void TearDown() override {
    // gtest runs TearDown even after a fatal failure in SetUp; without a display nothing was
    // created.
    if (!display) return;
    // Brings in the test's late errors while the counting handler is still installed.
    XSync(display, False);
    XSetErrorHandler(previous_handler);
    XFreeGC(display, gc);
    XDestroyWindow(display, window);
    XSync(display, False);
    current_theme = nullptr;
    rounded_look().enabled = false;
  }

  // The look of `theme_id` (or no theme), with rounding on or off, and its "default" style.
  void use_look(bool themed, bool rounded, const char* theme_id = "nord") {
    unsetenv("QUILLKIT_ROUNDED");
    current_theme = themed ? find_theme(theme_id) : nullptr;
    // Rounding left on by an earlier call is switched off first, so `rounded` alone decides.
    rounded_look().enabled = false;
    // The theme comes from theme_id and not from current_theme, so rounding also works with
    // `themed` false.
    if (rounded) apply_rounded_look(find_theme(theme_id));
    ASSERT_EQ(rounded_active(), rounded);
    const Theme* t = current_theme;
    auto pal = [t](int role, Rgb grey) { return t ? t->palette[role] : grey; };
    // The set is refilled in place, so the address that make passes on stays the same.
    styles = StyleSet{};
    styles.display = display;
    styles.window = window;
    styles.screen = screen;
    styles.gc = gc;
    add_style(styles, "default", pal(role::surface, {225, 225, 225}),
              pal(role::border, {120, 120, 120}), pal(role::foreground, {60, 60, 60}),
              pal(role::foreground, {20, 20, 20}), 6, 1, "-misc-fixed-medium-r-normal--13-*");
    ASSERT_EQ(styles.styles.size(), 1u);
    ASSERT_NE(styles.styles[0].font, nullptr);
  }

  template <typename Make>
  auto make(Make maker, int x, int y, int width, int height) {
    return maker(display, screen, window, gc, &styles, x, y, width, height);
  }

  void clear_to_white() {
    XSetForeground(display, gc, WhitePixel(display, screen));
    XFillRectangle(display, window, gc, 0, 0, 480, 360);
  }

  uint32_t pixel_at(int x, int y) {
    XSync(display, False);
    XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
    // A real pixel is masked to 24 bits, so this value with its top byte set can't equal one.
    if (!image) return 0xdeadbeef;
    uint32_t pixel = static_cast<uint32_t>(XGetPixel(image, 0, 0) & 0xffffff);
    XDestroyImage(image);
    return pixel;
  }
  // How many pixels of the rectangle differ from `expected`.
  int pixels_other_than(uint32_t expected, int x, int y, int width, int height) {
    XSync(display, False);
    XImage* image = XGetImage(display, window, x, y, width, height, AllPlanes, ZPixmap);
    // A failed fetch counts the whole rectangle as different, which makes pixels_of return 0:
    // neither helper reports a match by accident.
    if (!image) return width * height;
    int others = 0;
    for (int j = 0; j < height; ++j)
      for (int i = 0; i < width; ++i)
        if ((XGetPixel(image, i, j) & 0xffffff) != expected) ++others;
    XDestroyImage(image);
    return others;
  }
  int pixels_of(uint32_t colour, int x, int y, int width, int height) {
    return width * height - pixels_other_than(colour, x, y, width, height);
  }
  // Masked like the values read back, so the two compare directly.
  uint32_t pixel(Rgb color) { return alloc_color(display, screen, color) & 0xffffff; }

  Display* display = nullptr;
  int screen = 0;
  Window window = 0;
  GC gc = nullptr;
  StyleSet styles;
  XErrorHandler previous_handler = nullptr;
};
