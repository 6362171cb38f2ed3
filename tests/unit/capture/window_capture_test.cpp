/*
 * Captures real windows on an Xvfb server and checks the PNG files that result. Each test opens
 * its own display connection and scratch directory, creates a window with a known background,
 * captures it to a file and decodes that file with libpng to compare pixels. Failed captures must
 * give the expected message and leave no file.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/xvfb_server.h"
#include "tests/unit/capture/png_decode.h"
#include "tests/support/scratch_dir.h"
#include "toolkit/capture/window_capture.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class WindowCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XvfbServer::shared().open_display();
    ASSERT_NE(display, nullptr) << "no X server";
  }
  void TearDown() override {
    // SetUp may have failed to connect, and TearDown still runs then, so the null check is needed.
    if (display) XCloseDisplay(display);
  }

  // Makes a borderless window at the root's origin; with map false it exists but is never shown.
  Window make_window(int width, int height, unsigned long background, bool map = true) {
    Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height,
                                        0, 0, background);
    if (map) XMapWindow(display, window);
    // Sends the queued requests and waits until the server has handled them, so a capture does not
    // run ahead of the mapping.
    XSync(display, False);
    return window;
  }

  // Reports a decoding failure itself and also returns it, so the caller can stop before using the
  // sizes and pixels.
  bool decode(const std::string& path, int& width, int& height, Bytes& rgb) {
    std::string content = read_whole_file(path);
    std::string message;
    bool ok =
        decode_with_libpng(Bytes(content.begin(), content.end()), width, height, rgb, message);
    EXPECT_TRUE(ok) << message;
    return ok;
  }

  Display* display = nullptr;
  ScratchDir dir;
};

bool file_exists(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0;
}

TEST_F(WindowCapture, WritesTheWindowsPixelsInPlace) {
  const int width = 37, height = 23;
  Window window = make_window(width, height, 0xFF0000);
  // A blue patch near the top-right corner shows flips, offsets and swapped channels.
  GC gc = XCreateGC(display, window, 0, nullptr);
  XSetForeground(display, gc, 0x0000FF);
  XFillRectangle(display, window, gc, 30, 2, 5, 3);
  XFreeGC(display, gc);

  // The shots directory does not exist yet, so the capture has to create it.
  std::string path = dir.file("shots/red.png");
  std::string error;
  // The fallback size is not used when the window can tell its own.
  ASSERT_TRUE(capture_window(display, window, 5, 5, path, error)) << error;

  int got_width = 0, got_height = 0;
  Bytes rgb;
  ASSERT_TRUE(decode(path, got_width, got_height, rgb));
  ASSERT_EQ(got_width, width);
  ASSERT_EQ(got_height, height);
  int wrong = 0;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // The filled rectangle starts at (30, 2) and is 5 by 3, so it covers x 30 to 34 and y 2 to
      // 4.
      bool blue = x >= 30 && x < 35 && y >= 2 && y < 5;
      Bytes expected = blue ? Bytes{0, 0, 0xFF} : Bytes{0xFF, 0, 0};
      const std::uint8_t* got = &rgb[(y * width + x) * 3];
      // wrong goes up only for a differing pixel; all of them are counted, but only the first five
      // are printed.
      if (Bytes(got, got + 3) != expected && ++wrong <= 5)
        ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(got[0]) << ","
                      << int(got[1]) << "," << int(got[2]);
    }
  EXPECT_EQ(wrong, 0);
  XDestroyWindow(display, window);
}

TEST_F(WindowCapture, ReportsFailedGrabsAndWritesNothing) {
  struct FailCase {
    const char* name;
    unsigned long background;
    bool mapped;
    std::string error;
  };
  const std::vector<FailCase> cases = {
      {"all black after three grabs", 0x000000, true, "screenshot is solid black after retries"},
      // An unmapped window has no contents: the server answers BadMatch.
      {"unmapped window", 0xFF0000, false, "XGetImage failed"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    Window window = make_window(16, 12, c.background, c.mapped);
    // Both cases use the same path, and the check below finds a file left by either.
    std::string path = dir.file("fail.png");
    std::string error;
    EXPECT_FALSE(capture_window(display, window, 16, 12, path, error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(file_exists(path));
    XDestroyWindow(display, window);
  }
}

}  // namespace
