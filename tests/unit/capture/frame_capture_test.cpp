/*
 * Checks capture_frame against a real X server: the PNG must hold the frame last painted through
 * repaint_frame, whatever the window itself shows, and a failed capture must leave an error text
 * and no file. Each test gets its own display connection from the fixture, makes a window per
 * case, captures to a scratch path and inspects the result. Successful files are decoded with
 * libpng and compared pixel by pixel, and directory listings reveal leftover temporary files.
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
#include "toolkit/capture/frame_capture.h"
#include "toolkit/render/frame.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class FrameCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    display = XvfbServer::shared().open_display();
    ASSERT_NE(display, nullptr) << "no X server";
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, when display is still null.
    if (display) XCloseDisplay(display);
  }

  Window make_window(int x, int y, int width, int height, bool map = true) {
    Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), x, y, width, height, 0, 0, 0);
    if (map) XMapWindow(display, window);
    XSync(display, False);
    return window;
  }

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

// A red frame with a blue patch near the top-right corner: flips, offsets and swapped
// channels show.
void paint_red_with_blue_patch(Display* display, Window window) {
  repaint_frame(display, window, 0xFF0000, [display](Drawable target) {
    GC gc = XCreateGC(display, target, 0, nullptr);
    XSetForeground(display, gc, 0x0000FF);
    // Covers x 30 to 34 and y 2 to 4, the same area the pixel check expects to be blue; change
    // both together.
    XFillRectangle(display, target, gc, 30, 2, 5, 3);
    XFreeGC(display, gc);
  });
}

// Where the window is, or whether it is on the screen at all, does not matter: the file
// holds the frame the program painted.
TEST_F(FrameCapture, WritesTheLastFrameWhereverTheWindowIs) {
  struct Case {
    const char* name;
    int x, y;
    bool mapped;
  };
  const std::vector<Case> cases = {
      {"on the screen", 0, 0, true},
      {"partly off the screen", -20, -10, true},
      {"never mapped", 0, 0, false},
  };
  const int width = 37, height = 23;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window window = make_window(c.x, c.y, width, height, c.mapped);
    paint_red_with_blue_patch(display, window);
    // Painting straight onto the window afterwards is not part of the frame.
    GC gc = XCreateGC(display, window, 0, nullptr);
    // The green square goes to the window and not to the frame, so a green pixel in the file means
    // the window was read.
    XSetForeground(display, gc, 0x00FF00);
    XFillRectangle(display, window, gc, 0, 0, 10, 10);
    XFreeGC(display, gc);

    // Nothing in the test creates the shots directory, so the first capture has to. Later cases
    // write over the same file.
    std::string path = dir.file("shots/red.png");
    std::string error;
    ASSERT_TRUE(capture_frame(display, window, path, error)) << error;

    int got_width = 0, got_height = 0;
    Bytes rgb;
    ASSERT_TRUE(decode(path, got_width, got_height, rgb));
    ASSERT_EQ(got_width, width);
    ASSERT_EQ(got_height, height);
    int wrong = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        bool blue = x >= 30 && x < 35 && y >= 2 && y < 5;
        Bytes expected = blue ? Bytes{0, 0, 0xFF} : Bytes{0xFF, 0, 0};
        // Pixels lie row by row, three bytes each without padding: pixel (30, 2) starts at byte (2
        // * 37 + 30) * 3 = 312.
        const std::uint8_t* got = &rgb[(y * width + x) * 3];
        // Only the first five wrong pixels are printed, but counting goes on, so the check after
        // the loops shows the full extent.
        if (Bytes(got, got + 3) != expected && ++wrong <= 5)
          ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << int(got[0]) << ","
                        << int(got[1]) << "," << int(got[2]);
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(names_in(dir.file("shots")), std::vector<std::string>{"red.png"})
        << "a temporary file was left behind";
    XDestroyWindow(display, window);
  }
}

TEST_F(FrameCapture, ReportsFailedGrabsAndWritesNothing) {
  struct FailCase {
    const char* name;
    bool painted;
    unsigned long background;
    std::string error;
  };
  // In the second case the window exists and is mapped, yet repaint_frame never ran for it, so
  // there is no frame to grab and the background value plays no part.
  const std::vector<FailCase> cases = {
      {"all black after three grabs", true, 0x000000, "screenshot is solid black after retries"},
      {"no frame painted for this window", false, 0xFF0000, "XGetImage failed"},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    Window window = make_window(0, 0, 16, 12);
    if (c.painted) repaint_frame(display, window, c.background, nullptr);
    std::string path = dir.file("fail.png");
    std::string error;
    EXPECT_FALSE(capture_frame(display, window, path, error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(file_exists(path));
    // The whole directory must be empty, which also rules out a temporary file under another name.
    EXPECT_TRUE(names_in(dir.path()).empty());
    XDestroyWindow(display, window);
  }
}

}  // namespace
