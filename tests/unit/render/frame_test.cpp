#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <optional>
#include <vector>

#include "tests/unit/render/render_x.h"
#include "toolkit/render/frame.h"
#include "toolkit/render/smooth_draw.h"

namespace {

struct CopyCase {
  RenderMode mode;
  int x, y, w, h;
  std::optional<CopyRect> expected;
};

TEST(ExposeCopyRect, DirtyClipsRetainedCopiesAll) {
  const CopyRect whole{0, 0, 960, 680};
  const std::vector<CopyCase> cases = {
      {RenderMode::dirty, -10, -10, 30, 30, CopyRect{0, 0, 20, 20}},
      {RenderMode::dirty, 100, 200, 50, 40, CopyRect{100, 200, 50, 40}},
      {RenderMode::dirty, 950, 670, 30, 30, CopyRect{950, 670, 10, 10}},
      {RenderMode::dirty, 10, 10, 0, 30, whole},
      {RenderMode::dirty, 10, 10, 30, 0, whole},
      {RenderMode::dirty, 960, 10, 30, 30, std::nullopt},
      {RenderMode::dirty, -40, 10, 30, 30, std::nullopt},
      {RenderMode::retained, 100, 200, 50, 40, whole},
  };
  for (const CopyCase& c : cases) {
    auto got = expose_copy_rect(c.mode, c.x, c.y, c.w, c.h, 960, 680);
    const auto where = testing::Message() << "mode " << int(c.mode) << " rect (" << c.x << ", "
                                          << c.y << ", " << c.w << ", " << c.h << ")";
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << where;
    if (!got) continue;
    EXPECT_EQ(got->x, c.expected->x) << where;
    EXPECT_EQ(got->y, c.expected->y) << where;
    EXPECT_EQ(got->width, c.expected->width) << where;
    EXPECT_EQ(got->height, c.expected->height) << where;
  }
}

constexpr uint32_t red = 0xff0000;
constexpr uint32_t blue = 0x0000ff;
constexpr uint32_t white = 0xffffff;

class FrameOnWindow : public testing::Test {
 protected:
  void SetUp() override {
    d_ = shared_test_display();
    ASSERT_NE(d_, nullptr);
    saved_mode_ = render_mode();
    window_ = map_test_window(d_, 0, 0, 960, 680);
    gc_ = XCreateGC(d_, window_, 0, nullptr);
  }
  void TearDown() override {
    render_mode() = saved_mode_;
    if (!d_) return;
    if (back_buffer.pixmap) XFreePixmap(d_, back_buffer.pixmap);
    back_buffer = BackBuffer{};
    presented = false;
    XFreeGC(d_, gc_);
    XDestroyWindow(d_, window_);
    XSync(d_, False);
  }

  void fill(Window w, uint32_t colour, int x = 0, int y = 0, int width = 960, int height = 680) {
    XSetForeground(d_, gc_, colour);
    XFillRectangle(d_, w, gc_, x, y, unsigned(width), unsigned(height));
  }
  void repaint(Window w, uint32_t colour) {
    repaint_frame(d_, w, white, [&](Drawable target) { fill(target, colour); });
    XSync(d_, False);
  }
  uint32_t pixel(int x, int y) { return pixel_at(d_, window_, x, y); }

  Display* d_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr;
  RenderMode saved_mode_ = RenderMode::retained;
};

TEST_F(FrameOnWindow, FirstExposeRepaintsLaterOnesCopy) {
  for (RenderMode mode : {RenderMode::dirty, RenderMode::retained}) {
    SCOPED_TRACE(int(mode));
    render_mode() = mode;
    repaint(window_, red);
    EXPECT_FALSE(back_buffer.valid) << "no copy before the first exposure";
    EXPECT_FALSE(present_expose(d_, window_, 0, 0, 960, 680));
    repaint(window_, red);
    ASSERT_TRUE(back_buffer.valid);
    EXPECT_EQ(back_buffer.width, 960);
    EXPECT_EQ(back_buffer.height, 680);

    fill(window_, blue);  // damage the window behind the buffer's back
    EXPECT_TRUE(present_expose(d_, window_, -10, -10, 30, 30));
    XSync(d_, False);
    EXPECT_EQ(pixel(5, 5), red);
    EXPECT_EQ(pixel(100, 100), mode == RenderMode::dirty ? blue : red);

    EXPECT_TRUE(present_expose(d_, window_, 100, 100, 0, 10));
    XSync(d_, False);
    EXPECT_EQ(pixel(500, 500), red) << "an empty rectangle copies everything";

    XFreePixmap(d_, back_buffer.pixmap);
    back_buffer = BackBuffer{};
    presented = false;
  }
}

TEST_F(FrameOnWindow, ImmediateModeNeverKeepsACopy) {
  render_mode() = RenderMode::immediate;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(present_expose(d_, window_, 0, 0, 960, 680));
    repaint(window_, red);
  }
  EXPECT_FALSE(back_buffer.valid);
  EXPECT_TRUE(presented);
}

TEST_F(FrameOnWindow, ResizeInvalidatesAndTheRepaintMakesANewBuffer) {
  render_mode() = RenderMode::retained;
  present_expose(d_, window_, 0, 0, 960, 680);
  repaint(window_, red);
  ASSERT_TRUE(back_buffer.valid);

  XResizeWindow(d_, window_, 800, 600);
  XSync(d_, False);
  EXPECT_FALSE(present_expose(d_, window_, 0, 0, 800, 600));
  EXPECT_FALSE(back_buffer.valid);
  repaint(window_, red);
  EXPECT_TRUE(back_buffer.valid);
  EXPECT_EQ(back_buffer.width, 800);
  EXPECT_EQ(back_buffer.height, 600);
  EXPECT_TRUE(present_expose(d_, window_, 0, 0, 800, 600));
}

TEST_F(FrameOnWindow, CopyBelongsToTheWindowLastRepainted) {
  render_mode() = RenderMode::retained;
  present_expose(d_, window_, 0, 0, 960, 680);
  repaint(window_, red);
  Window other = map_test_window(d_, 0, 0, 300, 200);
  repaint(other, blue);
  EXPECT_EQ(back_buffer.window, other);
  EXPECT_EQ(back_buffer.width, 300);
  EXPECT_FALSE(present_expose(d_, window_, 0, 0, 960, 680));
  EXPECT_TRUE(present_expose(d_, other, 0, 0, 300, 200));
  XDestroyWindow(d_, other);
}

TEST_F(FrameOnWindow, UnmappedWindowGetsNoCopy) {
  render_mode() = RenderMode::retained;
  present_expose(d_, window_, 0, 0, 960, 680);
  XUnmapWindow(d_, window_);
  XSync(d_, False);
  repaint(window_, red);
  EXPECT_FALSE(back_buffer.valid);
}

TEST_F(FrameOnWindow, EveryFrameStartsFromTheBackground) {
  render_mode() = RenderMode::immediate;
  fill(window_, blue);
  repaint_frame(d_, window_, white, [&](Drawable target) { fill(target, red, 0, 0, 15, 15); });
  XSync(d_, False);
  EXPECT_EQ(pixel(12, 12), red);
  EXPECT_EQ(pixel(50, 50), white) << "nothing of the earlier window content is left";
}

// A shadow is blended with what lies under it; painted over the previous frame it
// would grow darker on every repaint.
TEST_F(FrameOnWindow, RepaintsDoNotDarkenShadows) {
  RoundingOn rounding;
  auto paint_panel = [&](Drawable target) {
    draw_smooth_rect(d_, target, gc_, 100, 100, 400, 200, 18, {200, 200, 200}, {180, 180, 180},
                     {60, 60, 60}, 1.0, nullptr);
  };
  repaint_frame(d_, window_, white, paint_panel);
  XSync(d_, False);
  const uint32_t once = pixel(250, 210);
  ASSERT_NE(once, white) << "the sample point must lie in the shadow";
  for (int i = 0; i < 5; ++i) repaint_frame(d_, window_, white, paint_panel);
  XSync(d_, False);
  EXPECT_EQ(pixel(250, 210), once);
}

}  // namespace
