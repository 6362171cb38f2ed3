/*
 * Checks which X errors the installed handler lets pass and which still end the process. As a
 * fatal error exits, each scenario that talks to a server runs in the child process of a death
 * test and reports through its exit status. The parent only passes on a display name; the child
 * opens its own connection, installs the handler, sends its requests and calls XSync so that late
 * errors arrive before it exits. The decision which errors to swallow is also tested directly,
 * without a server.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/unit/render/render_x.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/smooth_draw.h"
#include "toolkit/render/x_errors.h"

namespace {

// The statements below run in a fresh process (threadsafe death tests re-run this binary)
// with libX11's own fatal handler in place, as in the application.
Display* open_with_default_handler(const std::string& name, int installs) {
  // A null handler makes Xlib return to its default one. This comes before the installs so that
  // they start from that state, whatever the process had set earlier.
  XSetErrorHandler(nullptr);
  for (int i = 0; i < installs; ++i) install_x_error_handler();
  Display* d = XOpenDisplay(name.c_str());
  // Differs from the 0, 2 and 3 used below and from the 1 of a fatal X error, so a failed
  // connection is not taken for a result.
  if (!d) std::exit(100);
  return d;
}

// Exit status 0 when the shape was drawn, opaquely, over the part on the screen.
[[noreturn]] void draw_on_window_partly_off_screen(const std::string& name) {
  Display* d = open_with_default_handler(name, 1);
  // 1280 pixels wide: the window sticks out 220 pixels to the right.
  Window w = map_test_window(d, 1200, 10, 300, 100);
  RoundingOn on;
  const Rgb fill{40, 80, 120};
  // The shape starts at screen x 1210 and reaches past the edge at 1280, so part of it has no
  // pixels on the screen.
  const bool drawn = draw_smooth_rect(d, w, DefaultGC(d, DefaultScreen(d)), 10, 10, 110, 40, 8,
                                      fill, fill, fill, 1.0, nullptr);
  // Waits until the server has handled the drawing, so that an error it caused is dealt with here.
  XSync(d, False);
  // The window cannot be read back, the root window can: screen (1260, 35) is the shape's
  // interior at (50, 15).
  const uint32_t shown = pixel_at(d, RootWindow(d, DefaultScreen(d)), 1260, 35);
  // Status 2 means that nothing was drawn, 3 that the pixel shows something other than the pure
  // fill, such as a blend.
  std::exit(!drawn ? 2 : shown != pack_rgb(fill) ? 3 : 0);
}

TEST(XErrorHandler, SmoothShapeOnAWindowPartlyOffScreenFallsBackToOpaque) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string name = display_for_children();
  ASSERT_FALSE(name.empty());
  EXPECT_EXIT(draw_on_window_partly_off_screen(name), testing::ExitedWithCode(0), "");
}

TEST(XErrorHandler, OnlyErrorsNamingTheVanishedWindowAreItsOwn) {
  struct Case {
    int error_code;
    unsigned long resource;
    unsigned long window;
    bool swallowed;
  };
  // Both the code and the resource must fit: BadMatch and BadPixmap stay fatal even when they
  // carry the window's ID. In the last case the IDs are equal but 0, which names no window and so
  // matches nothing.
  const Case cases[] = {
      {BadWindow, 0x400001, 0x400001, true},  {BadDrawable, 0x400001, 0x400001, true},
      {BadWindow, 0x400002, 0x400001, false}, {BadMatch, 0x400001, 0x400001, false},
      {BadPixmap, 0x400001, 0x400001, false}, {BadWindow, 0, 0, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_vanished_window_error(c.error_code, c.resource, c.window), c.swallowed)
        << c.error_code << " about " << c.resource;
  }
}

// Exit status 0 when drawing on and asking about a window another client destroyed did
// not end the process.
[[noreturn]] void draw_on_a_destroyed_window(const std::string& name) {
  Display* d = open_with_default_handler(name, 1);
  Window w = map_test_window(d, 10, 10, 100, 100);
  // Comes before the window is destroyed, so that it is already known when the first error about
  // it arrives.
  tolerate_errors_about_vanished_window(w);
  Display* other = XOpenDisplay(name.c_str());
  if (!other) std::exit(100);
  XDestroyWindow(other, w);
  // Must finish before d goes on: the server keeps no order between two connections, and without
  // this the drawing below might still find the window alive.
  XSync(other, False);
  XClearArea(d, w, 0, 0, 10, 10, False);
  XFillRectangle(d, w, DefaultGC(d, DefaultScreen(d)), 0, 0, 10, 10);
  XWindowAttributes attributes;
  // The two requests above have no reply, so their errors arrive on their own later. This call
  // waits for an answer and returns 0 on an error, provided the handler has returned instead of
  // exiting.
  const bool answered = XGetWindowAttributes(d, w, &attributes);
  XSync(d, False);
  std::exit(answered ? 2 : 0);
}

TEST(XErrorHandler, ADestroyedWindowDoesNotEndTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string name = display_for_children();
  ASSERT_FALSE(name.empty());
  EXPECT_EXIT(draw_on_a_destroyed_window(name), testing::ExitedWithCode(0), "");
}

struct FatalCase {
  const char* what;
  // Two installs check that a repeated install keeps fatal errors fatal.
  int installs;
  std::function<void(Display*)> provoke;
  const char* message;
};

TEST(XErrorHandler, EveryOtherErrorStillEndsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const std::string name = display_for_children();
  ASSERT_FALSE(name.empty());
  const std::vector<FatalCase> cases = {
      {"bad pixmap", 1, [](Display* d) { XFreePixmap(d, 0x1fffffff); }, "BadPixmap"},
      {"BadMatch of a copy between depths", 1,
       [](Display* d) {
         Window root = RootWindow(d, DefaultScreen(d));
         // The pixmap has a depth of 1 and XCopyArea wants equal depths, so the server refuses the
         // copy to a deeper root window with BadMatch.
         Pixmap bitmap = XCreatePixmap(d, root, 8, 8, 1);
         XCopyArea(d, bitmap, root, DefaultGC(d, DefaultScreen(d)), 0, 0, 8, 8, 0, 0);
       },
       "BadMatch"},
      {"installed twice", 2, [](Display* d) { XFreePixmap(d, 0x1fffffff); }, "BadPixmap"},
      {"BadWindow of another window than the vanished one", 1,
       [](Display* d) {
         // One window is tolerated, but the request names another ID: the tolerance must not
         // spread to other BadWindow errors.
         tolerate_errors_about_vanished_window(map_test_window(d, 10, 10, 50, 50));
         XClearArea(d, 0x1fffffff, 0, 0, 1, 1, False);
       },
       "BadWindow"},
  };
  for (const FatalCase& c : cases) {
    // Status 1 is how libX11's default handler ends the process, after printing the error's name
    // to stderr, where the message is looked for. Reaching exit(0) means the error was swallowed,
    // and the case fails.
    EXPECT_EXIT(
        {
          Display* d = open_with_default_handler(name, c.installs);
          c.provoke(d);
          XSync(d, False);
          std::exit(0);
        },
        testing::ExitedWithCode(1), c.message)
        << c.what;
  }
}

}  // namespace
