/*
 * Paints buttons, boxes and panels into a real X window and judges them by the pixels read back,
 * the requests sent and the state the drawing code leaves in its globals. The fixture maps a 400 x
 * 300 window, builds a style with distinct fill and outline colours, and empties the shape cache
 * so that its size can be checked. A RoundingOn or RoundingOff object at the top of a test selects
 * the smooth or the plain path. Tests that read pixels call XSync first, so the server has
 * finished drawing.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "tests/unit/render/render_x.h"
#include "toolkit/render/boxes.h"
#include "toolkit/render/color.h"
#include "toolkit/render/smooth_draw.h"
#include "toolkit/render/smooth_rect.h"
#include "toolkit/render/style.h"

namespace {

class BoxesOnWindow : public testing::Test {
 protected:
  void SetUp() override {
    d_ = shared_test_display();
    ASSERT_NE(d_, nullptr);
    window_ = map_test_window(d_, 0, 0, 400, 300);
    gc_ = DefaultGC(d_, DefaultScreen(d_));
    style_.fill_rgb = Rgb{100, 150, 200};
    style_.outline_rgb = Rgb{255, 0, 0};
    style_.fill_color = alloc_color(d_, DefaultScreen(d_), style_.fill_rgb);
    style_.outline_color = alloc_color(d_, DefaultScreen(d_), style_.outline_rgb);
    style_.has_rgb = true;
    style_.corner_radius = 6;
    // The cache outlives a test, so shapes left by an earlier one would upset the checks on its
    // size.
    smooth_rect_cache().clear();
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp failed, and then there is neither a display
    // nor a window.
    if (d_) XDestroyWindow(d_, window_);
  }

  // XNextRequest is the serial number the next request will get, so the difference counts the
  // requests issued in between, even those still in Xlib's output buffer.
  unsigned long requests_since(unsigned long before) { return XNextRequest(d_) - before; }
  uint32_t pixel(int x, int y) { return pixel_at(d_, window_, x, y); }

  Display* d_ = nullptr;
  Window window_ = 0;
  GC gc_ = nullptr;
  Style style_;
};

// Takes coordinates relative to the shape's top left corner. The buffer has a margin around the
// shape for its shadow, so a y beyond the shape's height is still a valid row.
uint32_t buffer_pixel(const SmoothRectBuffer& buffer, int x, int y) {
  return buffer.pixel(x + buffer.margin, y + buffer.margin);
}

TEST_F(BoxesOnWindow, SameButtonTwiceRendersOnceAndCompositesTwice) {
  RoundingOn on;
  draw_button_body(d_, window_, gc_, style_, 20, 20, 200, 54);
  // Same size and style as the first button, only lower down. Position is not part of the key, so
  // this must reuse the cached shape.
  draw_button_body(d_, window_, gc_, style_, 20, 150, 200, 184);
  XSync(d_, False);
  ASSERT_EQ(smooth_rect_cache().size(), 1u);

  // 200 - 20 = 180 wide and 54 - 20 = 34 high. The radius is the button's own 8, not the style's
  // corner_radius of 6.
  SmoothRectKey key{180, 34, 8, 1, 6, 16, 0.45, lighten(style_.fill_rgb, 0.07),
                    darken(style_.fill_rgb, 0.05), style_.outline_rgb, Rgb{255, 255, 255}};
  const SmoothRectBuffer* shape = smooth_rect_cache().find(key);
  ASSERT_NE(shape, nullptr) << "button radius, look constants and colours make the key";
  for (int top : {20, 150}) {
    EXPECT_EQ(pixel(20 + 90, top + 17), buffer_pixel(*shape, 90, 17) & 0xffffff) << "interior";
    // Below the button only the shadow shows, blended over the white window.
    const uint32_t shadow = buffer_pixel(*shape, 90, 36);
    // An alpha of 0 or 255 would make the blend below trivial, so the sample must be partly
    // transparent.
    ASSERT_GT(shadow >> 24, 0u);
    ASSERT_LT(shadow >> 24, 255u);
    EXPECT_EQ(pixel(20 + 90, top + 36), composite_pixel(shadow, 0xffffff)) << "shadow";
  }
}

TEST_F(BoxesOnWindow, ShapeCutByTheWindowEdgeIsClipped) {
  RoundingOn on;
  const Rgb fill{10, 200, 30};
  // Spans x from -60 to 40, so only its right 40 columns are in the window. The next shape keeps
  // just its top left 20 x 20 pixels.
  EXPECT_TRUE(draw_smooth_rect(d_, window_, gc_, -60, 100, 40, 140, 8, fill, fill, fill, 1.0, nullptr));
  EXPECT_TRUE(draw_smooth_rect(d_, window_, gc_, 380, 280, 480, 330, 8, fill, fill, fill, 1.0, nullptr));
  EXPECT_TRUE(draw_smooth_rect(d_, window_, gc_, 500, 500, 600, 550, 8, fill, fill, fill, 1.0, nullptr))
      << "wholly outside counts as drawn";
  XSync(d_, False);
  EXPECT_EQ(pixel(10, 120), pack_rgb(fill));
  EXPECT_EQ(pixel(390, 295), pack_rgb(fill));
}

TEST_F(BoxesOnWindow, SmallestSmoothShapeIsThreePixels) {
  RoundingOn on;
  const Rgb c{1, 2, 3};
  // 13 - 10 = 3 pixels each way is accepted. The calls below are 2 wide and then 2 high, which
  // shows that either side alone can refuse the shape.
  EXPECT_TRUE(draw_smooth_rect(d_, window_, gc_, 10, 10, 13, 13, 8, c, c, c, 1.0, nullptr));
  EXPECT_FALSE(draw_smooth_rect(d_, window_, gc_, 10, 10, 12, 60, 8, c, c, c, 1.0, nullptr));
  EXPECT_FALSE(draw_smooth_rect(d_, window_, gc_, 10, 10, 60, 12, 8, c, c, c, 1.0, nullptr));
}

TEST_F(BoxesOnWindow, OutlineAfterSmoothFillOfTheSameBox) {
  RoundingOn on;
  struct Case {
    const char* what;
    int line_width;
    int outline_left;  // the filled box starts at 20
    bool draws;
  };
  const std::vector<Case> cases = {
      {"ring of the fill is the outline", 1, 20, false},
      {"a wider focus ring is drawn", 2, 20, true},
      {"another box is outlined", 1, 30, true},
  };
  // outline_box clears last_smooth_fill whether it draws or not, so each case needs a new fill to
  // set it again.
  for (const Case& c : cases) {
    style_.line_width = c.line_width;
    fill_box(d_, window_, gc_, style_, 20, 20, 120, 54);
    ASSERT_TRUE(last_smooth_fill.flag);
    // Taken after the fill, so only requests of the outline are counted. Zero means the outline
    // relied on the ring already in the smooth shape.
    const unsigned long before = XNextRequest(d_);
    outline_box(d_, window_, gc_, style_, c.outline_left, 20, 120, 54);
    EXPECT_EQ(requests_since(before) > 0, c.draws) << c.what;
    EXPECT_FALSE(last_smooth_fill.flag) << c.what;
  }
}

TEST_F(BoxesOnWindow, BoxTooThinForTheSmoothShapeIsFilledAndOutlinedPlainly) {
  RoundingOn on;
  style_.corner_radius = 0;
  // Both boxes are 2 high, below the smooth minimum of 3, so no shape may enter the cache.
  draw_box(d_, window_, gc_, style_, 20, 20, 120, 22);
  draw_button_body(d_, window_, gc_, style_, 20, 40, 120, 42);
  XSync(d_, False);
  EXPECT_EQ(smooth_rect_cache().size(), 0u);
  for (int top : {20, 40}) {
    // The plain outline covers the rows top and top + 2, which leaves top + 1 as the one row where
    // the fill shows.
    EXPECT_EQ(pixel(70, top + 1), style_.fill_color) << top;
    EXPECT_EQ(pixel(70, top), style_.outline_color) << top;
    EXPECT_EQ(pixel(70, top + 2), style_.outline_color) << "the outline's bottom edge " << top;
  }
}

TEST_F(BoxesOnWindow, PlainFillAlwaysGetsItsOutline) {
  RoundingOff off;
  fill_box(d_, window_, gc_, style_, 20, 20, 120, 54);
  EXPECT_FALSE(last_smooth_fill.flag);
  const unsigned long before = XNextRequest(d_);
  outline_box(d_, window_, gc_, style_, 20, 20, 120, 54);
  EXPECT_GT(requests_since(before), 0u);
}

TEST_F(BoxesOnWindow, PanelDrawnSmoothOnlyWithRounding) {
  for (bool rounding : {true, false}) {
    RoundingOn on;
    if (!rounding) rounded_look().enabled = false;
    // Preset to the opposite of what is expected, so a fill_panel that left the flag alone would
    // fail.
    panel_drawn_smooth = !rounding;
    fill_panel(d_, window_, gc_, style_, 20, 100, 380, 275, Rgb{13, 17, 23}, true, 1.0, false);
    EXPECT_EQ(panel_drawn_smooth, rounding) << "rounding " << rounding;
  }
  RoundingOn on;
  fill_panel(d_, window_, gc_, style_, 20, 100, 380, 275, Rgb{13, 17, 23}, false, 1.0, false);
  EXPECT_FALSE(panel_drawn_smooth) << "an unshaded panel is plain";
}

TEST_F(BoxesOnWindow, PanelSubstitutesTheStyleFillForWhite) {
  RoundingOn on;
  fill_panel(d_, window_, gc_, style_, 20, 100, 380, 275, Rgb{255, 255, 255}, true, 1.0, true);
  XSync(d_, False);
  // The panel is 275 - 100 = 175 rows high, so its gradient has 174 steps and row 110 is step 10.
  // In red, 100 lightens to 111 and darkens to 95, and the mix is 111 - 16 x 10 / 174 = 110.08, so
  // 110.
  EXPECT_EQ(pixel(200, 110), pack_rgb(mix(lighten(style_.fill_rgb, 0.07), darken(style_.fill_rgb, 0.05),
                                          10.0 / 174)));
}

TEST_F(BoxesOnWindow, PlainRoundedFillSkipsCornersUnlessTheBoxIsSmall) {
  RoundingOff off;
  // Paints the window white first, because the corner check reads a pixel that the rounded fill
  // must leave untouched.
  XSetForeground(d_, gc_, WhitePixel(d_, DefaultScreen(d_)));
  XFillRectangle(d_, window_, gc_, 0, 0, 400, 300);
  fill_box(d_, window_, gc_, style_, 20, 20, 120, 60);  // radius 6 fits
  fill_box(d_, window_, gc_, style_, 200, 20, 211, 31);  // 11 x 11 < 2 x 6: one rectangle
  XSync(d_, False);
  EXPECT_EQ(pixel(20, 20), 0xffffffu) << "corner of the rounded fill";
  EXPECT_EQ(pixel(70, 20), style_.fill_color);
  EXPECT_EQ(pixel(20, 40), style_.fill_color);
  EXPECT_EQ(pixel(200, 20), style_.fill_color) << "small box is square";
  EXPECT_EQ(pixel(210, 30), style_.fill_color);
}

}  // namespace
