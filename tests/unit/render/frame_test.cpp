/*
 * Follows a frame from painting to the window: what an exposure copies, which areas are known
 * without reading them back, and when the back buffer may stand in for a repaint. The first three
 * tests work on plain values, and the rest paint into a real window. Those share the globals
 * render_mode(), back_buffer and presented, which the fixture puts back after each test. Order
 * matters: present_expose must have been called once before a repaint leaves a valid copy, and
 * from then on it can serve exposures by copying.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <climits>
#include <optional>
#include <vector>

#include "tests/unit/render/render_x.h"
#include "toolkit/render/frame.h"
#include "toolkit/render/smooth_draw.h"

namespace {

// An empty expected value means that the exposure lies outside the window and nothing is to be
// copied.
struct CopyCase {
  RenderMode mode;
  int x, y, w, h;
  std::optional<CopyRect> expected;
};

TEST(ExposeCopyRect, DirtyClipsRetainedCopiesAll) {
  const CopyRect whole{0, 0, 960, 680};
  // In dirty mode the rectangle is clipped: -10 with a width of 30 ends at 20, leaving 20 pixels
  // from 0. A width or height of 0 asks for the whole window. A rectangle starting at 960 is
  // already past the last column, 959. Retained mode copies everything whatever the rectangle.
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
    // Both values are empty here, so there are no fields to compare.
    if (!got) continue;
    EXPECT_EQ(got->x, c.expected->x) << where;
    EXPECT_EQ(got->y, c.expected->y) << where;
    EXPECT_EQ(got->width, c.expected->width) << where;
    EXPECT_EQ(got->height, c.expected->height) << where;
  }
}

TEST(FrameCanvas, KnowsWhatLiesWhereOnlyItsOwnShapesWent) {
  FrameCanvas canvas;
  // While the next serial is still 7 the current painter has sent nothing. At 8 it has sent a
  // request of unknown effect, so even an area nobody else reached is no longer known.
  canvas.start_serial = 7;
  canvas.reached = {{0, 0, 100, 100}};
  // The last value of a shape says whether the pixels under it were known when it was composited.
  // The result is known only if they were, so the shape at 200 keeps its area known and the one at
  // 400 does not.
  canvas.shapes = {{{}, 0, 0, {200, 0, 300, 100}, true}, {{}, 0, 0, {400, 0, 500, 100}, false}};
  struct Case {
    PixelRect area;
    unsigned long next_serial;
    bool known;
    const char* what;
  };
  // Right edges are excluded, so an area starting at 100 just misses the painter's reach, while
  // one starting at 99 shares a column with it.
  const Case cases[] = {
      {{100, 0, 200, 100}, 7, true, "the bare background beside a painter's reach"},
      {{99, 0, 200, 100}, 7, false, "a painter reached it"},
      {{150, 0, 350, 100}, 7, true, "a shape composited over known pixels"},
      {{350, 0, 450, 100}, 7, false, "a shape composited over pixels read back"},
      {{600, 0, 700, 100}, 8, false, "the current painter has sent a request"},
  };
  for (const Case& c : cases) EXPECT_EQ(knows_under(canvas, c.area, c.next_serial), c.known) << c.what;
}

// A hover's old and new crosshair strips and read-outs: neighbours are copied as one.
TEST(CopiesFor, NeighboursBecomeOneCopyDistantAreasStayApart) {
  struct Case {
    std::vector<PixelRect> areas;
    std::vector<PixelRect> expected;
    const char* what;
  };
  // Joining the two near strips copies 10 x 170 = 1,700 pixels instead of 1,020, which one copy
  // fewer makes up for. Joining the distant ones would copy 603 x 170 = 102,510, so they stay
  // apart.
  const Case cases[] = {
      {{{100, 10, 103, 180}, {107, 10, 110, 180}}, {{100, 10, 110, 180}}, "two strips a little apart"},
      {{{100, 10, 103, 180}, {700, 10, 703, 180}}, {{100, 10, 103, 180}, {700, 10, 703, 180}},
       "two strips far apart"},
      {{{10, 50, 900, 53}, {10, 52, 900, 55}, {300, 20, 500, 40}, {305, 20, 505, 40}},
       {{10, 50, 900, 55}, {300, 20, 505, 40}}, "overlapping pairs"},
      {{{0, 0, 10, 10}, {5, 5, 5, 20}}, {{0, 0, 10, 10}}, "an empty area is dropped"},
  };
  for (const Case& c : cases) EXPECT_EQ(copies_for(c.areas), c.expected) << c.what;
}

// Raw pixel values, not allocated colours. They match what is read back because the test server is
// 24-bit TrueColor.
constexpr uint32_t red = 0xff0000;
constexpr uint32_t blue = 0x0000ff;
constexpr uint32_t white = 0xffffff;

// Gives each test a 960 x 680 window and a graphics context of its own, and afterwards returns the
// frame globals to the state before any exposure. Without that, a buffer kept for one test's
// window would be found by the next.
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
    // The pixmap must be freed before the struct is reset, because the reset drops its id.
    if (back_buffer.pixmap) XFreePixmap(d_, back_buffer.pixmap);
    back_buffer = BackBuffer{};
    presented = false;
    XFreeGC(d_, gc_);
    XDestroyWindow(d_, window_);
    XSync(d_, False);
  }

  // The defaults cover the whole window. Drawing goes to whatever drawable is passed, so the same
  // helper paints windows, pixmaps and frame targets.
  void fill(Window w, uint32_t colour, int x = 0, int y = 0, int width = 960, int height = 680) {
    XSetForeground(d_, gc_, colour);
    XFillRectangle(d_, w, gc_, x, y, unsigned(width), unsigned(height));
  }
  void repaint(Window w, uint32_t colour) {
    // The painter must draw into the target it is given, which may be the back buffer instead of
    // the window.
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
    // False tells the caller to repaint. The call also records that an exposure has come, which is
    // why the same repaint leaves a valid buffer the second time.
    EXPECT_FALSE(present_expose(d_, window_, 0, 0, 960, 680));
    repaint(window_, red);
    ASSERT_TRUE(back_buffer.valid);
    EXPECT_EQ(back_buffer.width, 960);
    EXPECT_EQ(back_buffer.height, 680);

    fill(window_, blue);  // damage the window behind the buffer's back
    // Clipped to the window, the rectangle covers 0 to 20 both ways. Dirty mode restores just that
    // corner, so (100, 100) stays blue, while retained mode copies the whole buffer and turns it
    // red.
    EXPECT_TRUE(present_expose(d_, window_, -10, -10, 30, 30));
    XSync(d_, False);
    EXPECT_EQ(pixel(5, 5), red);
    EXPECT_EQ(pixel(100, 100), mode == RenderMode::dirty ? blue : red);

    EXPECT_TRUE(present_expose(d_, window_, 100, 100, 0, 10));
    XSync(d_, False);
    EXPECT_EQ(pixel(500, 500), red) << "an empty rectangle copies everything";

    // The second mode must also start with no buffer and no exposure seen, so the loop does the
    // same reset as TearDown.
    XFreePixmap(d_, back_buffer.pixmap);
    back_buffer = BackBuffer{};
    presented = false;
  }
}

TEST_F(FrameOnWindow, ImmediateModeNeverKeepsACopy) {
  render_mode() = RenderMode::immediate;
  // From the second round on a frame has already been painted, and the exposure must still report
  // that there is nothing to copy.
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(present_expose(d_, window_, 0, 0, 960, 680));
    repaint(window_, red);
  }
  EXPECT_FALSE(back_buffer.valid);
  // The exposure is recorded in this mode too, although no copy follows from it.
  EXPECT_TRUE(presented);
}

TEST_F(FrameOnWindow, ResizeInvalidatesAndTheRepaintMakesANewBuffer) {
  render_mode() = RenderMode::retained;
  present_expose(d_, window_, 0, 0, 960, 680);
  repaint(window_, red);
  ASSERT_TRUE(back_buffer.valid);

  XResizeWindow(d_, window_, 800, 600);
  // Makes sure the server has carried out the resize before present_expose compares sizes.
  XSync(d_, False);
  // The 960 x 680 buffer no longer fits the 800 x 600 window, so the exposure is refused and the
  // buffer is marked invalid until the next repaint.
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
  // There is a single back buffer, so painting this window takes it over. No exposure of this
  // window is needed first, because presented is one flag and not one per window.
  repaint(other, blue);
  EXPECT_EQ(back_buffer.window, other);
  EXPECT_EQ(back_buffer.width, 300);
  // The first window's copy is gone, so its next exposure has to repaint.
  EXPECT_FALSE(present_expose(d_, window_, 0, 0, 960, 680));
  EXPECT_TRUE(present_expose(d_, other, 0, 0, 300, 200));
  XDestroyWindow(d_, other);
}

TEST_F(FrameOnWindow, UnmappedWindowGetsNoCopy) {
  render_mode() = RenderMode::retained;
  present_expose(d_, window_, 0, 0, 960, 680);
  // The exposure above would allow a copy, so the missing one can only come from the window being
  // unmapped.
  XUnmapWindow(d_, window_);
  XSync(d_, False);
  repaint(window_, red);
  EXPECT_FALSE(back_buffer.valid);
}

TEST_F(FrameOnWindow, EveryFrameStartsFromTheBackground) {
  render_mode() = RenderMode::immediate;
  fill(window_, blue);
  // The painter covers only 15 x 15 pixels, so white at (50, 50) must come from the frame's
  // background and not from the painter.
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
  // The panel ends at row 200, so this sample lies 10 rows below it, where the shadow shows but
  // the panel does not.
  const uint32_t once = pixel(250, 210);
  ASSERT_NE(once, white) << "the sample point must lie in the shadow";
  // If a frame began with the old pixels, each of these five repaints would blend the shadow in
  // once more and darken the sample.
  for (int i = 0; i < 5; ++i) repaint_frame(d_, window_, white, paint_panel);
  XSync(d_, False);
  EXPECT_EQ(pixel(250, 210), once);
}

// Smooth shapes in a frame come out as they do painted outside one, where every shape is
// composited over what is read back: over the bare background, over an earlier shape,
// over an earlier painter's drawing or over the current painter's own (a fill the frame
// keeps, or an earlier shape of its own).
TEST_F(FrameOnWindow, ShapesLookTheSameWhetherTheFrameKnowsWhatLiesUnderThemOrNot) {
  RoundingOn rounding;
  auto shape = [&](Drawable target, int left, int top) {
    draw_smooth_rect(d_, target, gc_, left, top, left + 300, top + 60, 18, {200, 200, 200},
                     {180, 180, 180}, {60, 60, 60}, 1.0, nullptr);
  };
  // A plain fill goes straight to Xlib, so the frame cannot tell what it painted. A kept fill goes
  // through fill_known, which lets the frame remember it.
  enum class OwnFirst { nothing, fill, kept_fill, shape };
  struct Case {
    const char* what;
    int fill_bottom;  // the first painter draws its shape, then fills rows 100 up to this one
    int shape_left;   // the second painter's shape, at rows 200 to 260
    OwnFirst own;     // what the second painter draws under its shape first
  };
  // The first painter's shape spans x from 500 to 800. One placed at 380 reaches 680 and overlaps
  // it, while one at 100 ends at 400 and stays clear, apart from any fill beneath it.
  const Case cases[] = {
      {"below an earlier painter", 150, 100, OwnFirst::nothing},
      {"over an earlier painter's shape", 150, 380, OwnFirst::nothing},
      {"over an earlier painter's fill", 230, 100, OwnFirst::nothing},
      {"over its own fill", 150, 100, OwnFirst::fill},
      {"over its own fill the frame keeps", 150, 100, OwnFirst::kept_fill},
      {"over a kept fill under an earlier painter's shape", 150, 380, OwnFirst::kept_fill},
      {"over its own earlier shape", 150, 160, OwnFirst::shape},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto first = [&](Drawable target) {
      // The shape comes before the fill, so where fill_bottom is 230 the fill covers the shape's
      // upper part and the second painter meets both.
      shape(target, 500, 190);
      fill(target, blue, 0, 100, 960, c.fill_bottom - 100);
    };
    auto second = [&](Drawable target) {
      if (c.own == OwnFirst::fill) fill(target, red, 0, 220, 960, 10);
      if (c.own == OwnFirst::kept_fill) fill_known(d_, target, gc_, {0, 220, 960, 230}, red);
      if (c.own == OwnFirst::shape) shape(target, c.shape_left - 120, 210);
      shape(target, c.shape_left, 200);
    };
    // The painter's area has to start at its leftmost shape. With its own earlier shape that is
    // 160 - 120 = 40, and that shape reaches 340, under the one at 160.
    const int second_left = c.own == OwnFirst::shape ? c.shape_left - 120 : c.shape_left;
    repaint_frame(d_, window_, white,
                  std::vector<FramePainter>{{{0, 100, 960, c.fill_bottom}, first},
                                            {{second_left, 200, c.shape_left + 300, 270}, second}});
    Pixmap reference = XCreatePixmap(d_, window_, 960, 680, unsigned(DefaultDepth(d_, DefaultScreen(d_))));
    // The contents of a new pixmap are undefined, so the reference needs the same white background
    // that the frame starts from.
    fill(reference, white);
    // Same painters in the same order, but outside a frame, where shapes are blended over pixels
    // read back from the drawable.
    first(reference);
    second(reference);
    XSync(d_, False);
    // Rows 150 to 299 hold the second painter's shapes with room for their shadows. Row 0 of the
    // image is row 150 of the window.
    XImage* got = XGetImage(d_, window_, 0, 150, 960, 150, AllPlanes, ZPixmap);
    XImage* want = XGetImage(d_, reference, 0, 150, 960, 150, AllPlanes, ZPixmap);
    ASSERT_TRUE(got && want);
    int differing = 0;
    // Each comparison adds 0 or 1, so the sum is the number of differing pixels, and even one
    // fails the case.
    for (int y = 0; y < 150; ++y)
      for (int x = 0; x < 960; ++x) differing += XGetPixel(got, x, y) != XGetPixel(want, x, y);
    EXPECT_EQ(differing, 0);
    XDestroyImage(got);
    XDestroyImage(want);
    XFreePixmap(d_, reference);
  }
}

TEST_F(FrameOnWindow, RepaintedAreasReachTheBufferAndOnlyThoseTheWindow) {
  render_mode() = RenderMode::retained;
  // Paints the frame that repaint_areas then builds on. The pixmap is there to be updated although
  // no exposure has made it a valid copy.
  repaint(window_, red);
  repaint_areas(d_, window_, {{10, 10, 20, 20}}, [&](Drawable target) {
    fill(target, blue, 10, 10, 10, 10);
    fill(target, blue, 500, 500, 10, 10);  // outside the areas: not shown yet
  });
  XSync(d_, False);
  EXPECT_EQ(pixel(15, 15), blue);
  // The second fill went into the buffer, but only the listed area was copied to the window, so
  // the old red still shows here.
  EXPECT_EQ(pixel(505, 505), red);
  EXPECT_EQ(pixel_at(d_, back_buffer.pixmap, 15, 15), blue) << "the buffer holds the change";

  Window other = map_test_window(d_, 0, 0, 100, 100);
  repaint_areas(d_, other, {{0, 0, 5, 5}}, [&](Drawable target) { fill(target, blue, 0, 0, 5, 5); });
  XSync(d_, False);
  EXPECT_EQ(pixel_at(d_, other, 2, 2), blue) << "no frame of that window: painted straight into it";
  // Painting the other window must leave this buffer alone, as it still belongs to the first one.
  EXPECT_EQ(pixel_at(d_, back_buffer.pixmap, 2, 2), red);
  XDestroyWindow(d_, other);
}

}  // namespace
