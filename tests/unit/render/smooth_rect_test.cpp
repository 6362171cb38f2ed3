/*
 * Checks the rendering of a rounded rectangle with border, gradient and shadow, and the blending
 * and caching around it. A SmoothRectKey describes a shape, render_smooth_rect turns it into a
 * SmoothRectBuffer with a margin for the shadow, and composite_pixel and composite_region lay such
 * pixels over what a window holds. Colours are straight ARGB, not multiplied by alpha. Many
 * expected values derive from worked_key, so changing it means recomputing them.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "toolkit/render/smooth_rect.h"

namespace {

// The worked example: a 100 x 30 shape with radius 8, border 1 and a dark theme's shadow.
SmoothRectKey worked_key() {
  // The order is width, height, radius, border, shadow offset, blur and opacity, then the top,
  // bottom, border and backdrop colours.
  return SmoothRectKey{100, 30, 8, 1, 6, 16, 0.45,
                       Rgb{100, 150, 200}, Rgb{50, 60, 70}, Rgb{255, 0, 0}, Rgb{255, 255, 255}};
}

// Takes shape coordinates, which may be negative down to minus the margin: with margin 24, (-24,
// -24) is the buffer's first pixel.
uint32_t at(const SmoothRectBuffer& buffer, int x, int y) {
  return buffer.pixel(x + buffer.margin, y + buffer.margin);
}

uint32_t argb(int a, int r, int g, int b) {
  return uint32_t(a) << 24 | uint32_t(r) << 16 | uint32_t(g) << 8 | uint32_t(b);
}

struct PixelCase {
  int x, y;  // shape coordinates
  uint32_t expected;
  const char* what;
};

// The margin on both sides makes 100 + 48 = 148 and 30 + 48 = 78. Row 15 lies 15/29 down the
// gradient: red is 100 - 50 x 15/29 = 74. A straight edge pixel is half border, half fill: (255 +
// 100) / 2 gives 178 in the top row.
TEST(RenderSmoothRect, WorkedExampleArgb) {
  const SmoothRectBuffer buffer = render_smooth_rect(worked_key(), true);
  EXPECT_EQ(buffer.margin, 24);
  EXPECT_EQ(buffer.width, 148);
  EXPECT_EQ(buffer.height, 78);
  const std::vector<PixelCase> cases = {
      {50, 15, argb(255, 74, 103, 133), "interior, gradient row"},
      {50, 0, argb(255, 178, 75, 100), "top edge row, half border colour"},
      {0, 15, argb(255, 165, 52, 67), "left edge column"},
      {2, 2, argb(187, 216, 31, 41), "anti-aliased corner"},
      {50, 30, argb(107, 0, 0, 0), "shadow just below"},
      {99, 29, argb(61, 0, 0, 0), "cut-off corner, shadow only"},
      {-3, -3, 0, "outside shape and shadow"},
      {-24, -24, 0, "buffer corner"},
  };
  for (const PixelCase& c : cases) {
    EXPECT_EQ(at(buffer, c.x, c.y), c.expected)
        << c.what << " at (" << c.x << ", " << c.y << "), got 0x" << std::hex << at(buffer, c.x, c.y);
  }
}

// The alpha byte is 0 here, as the blend is already done. Below the shape, shadow alpha 107 leaves
// 255 - 107 = 148 of the white; the corner's red is (216 x 187 + 255 x 68) / 255 = 226.
TEST(RenderSmoothRect, OpaqueVariantBlendsOverTheBackdrop) {
  const SmoothRectBuffer buffer = render_smooth_rect(worked_key(), false);
  EXPECT_EQ(buffer.width, 148);
  const std::vector<PixelCase> cases = {
      {50, 15, argb(0, 74, 103, 133), "interior"},
      {50, 0, argb(0, 178, 75, 100), "full coverage"},
      {2, 2, argb(0, 226, 91, 98), "corner over shadowed backdrop"},
      {50, 30, argb(0, 148, 148, 148), "shadow darkens the backdrop"},
      {-3, -3, argb(0, 255, 255, 255), "bare backdrop"},
  };
  for (const PixelCase& c : cases) {
    EXPECT_EQ(at(buffer, c.x, c.y), c.expected)
        << c.what << " at (" << c.x << ", " << c.y << "), got 0x" << std::hex << at(buffer, c.x, c.y);
  }
}

TEST(RenderSmoothRect, NoShadowMeansANarrowMarginAndNoShadowPixels) {
  SmoothRectKey key = worked_key();
  // Opacity 0 drops the shadow although offset and blur stay set; a margin of 2 gives 100 + 4 =
  // 104.
  key.o = 0;
  const SmoothRectBuffer buffer = render_smooth_rect(key, true);
  EXPECT_EQ(buffer.margin, 2);
  EXPECT_EQ(buffer.width, 104);
  EXPECT_EQ(buffer.height, 34);
  EXPECT_EQ(at(buffer, 50, 30), 0u);
  EXPECT_EQ(at(buffer, 50, 15), argb(255, 74, 103, 133));
}

// The offset counts by its size, so a shadow cast up needs as much room as one cast down: 6 + 16 +
// 2 = 24.
TEST(RenderSmoothRect, MarginCountsTheShadowOffsetEitherWay) {
  EXPECT_EQ(smooth_rect_margin(6, 16, 0.45), 24);
  EXPECT_EQ(smooth_rect_margin(-6, 16, 0.45), 24);
  EXPECT_EQ(smooth_rect_margin(6, 16, 0.0), 2);
}

// The ink is what lets a shape skip its margin and tells the frame which rows it reaches:
// nothing outside may show, and each of its edges holds a pixel that does.
TEST(RenderSmoothRect, InkIsTheTightBoundOfWhatShows) {
  // The keys cover shadows cast down, one cast up (dy -4), one without blur and none at all.
  for (const SmoothRectKey& key : {
           worked_key(),
           SmoothRectKey{55, 34, 8, 1, 6, 16, 0.225, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}},
           SmoothRectKey{40, 20, 5, 1, -4, 3, 0.8, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}},
           SmoothRectKey{3, 3, 1, 1, 6, 0, 0.5, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}},
           SmoothRectKey{30, 30, 8, 1, 6, 16, 0.0, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}},
       }) {
    SCOPED_TRACE(testing::Message() << key.w << "x" << key.h << " dy " << key.dy << " s " << key.s << " o " << key.o);
    const SmoothRectBuffer buffer = render_smooth_rect(key, true);
    const PixelRect ink = buffer.ink;
    ASSERT_FALSE(ink.empty());
    int outside = 0;
    bool left = false, right = false, top = false, bottom = false;
    for (int j = 0; j < buffer.height; ++j)
      for (int i = 0; i < buffer.width; ++i) {
        // Alpha 0 shows nothing. Each flag below needs a visible pixel on its edge, so a bound
        // that is too wide fails as well.
        if (buffer.pixel(i, j) >> 24 == 0) continue;
        outside += i < ink.x0 || i >= ink.x1 || j < ink.y0 || j >= ink.y1;
        left = left || i == ink.x0;
        right = right || i == ink.x1 - 1;
        top = top || j == ink.y0;
        bottom = bottom || j == ink.y1 - 1;
      }
    EXPECT_EQ(outside, 0);
    EXPECT_TRUE(left && right && top && bottom);
  }
  // Alpha is 0 throughout this variant, so the bound can't come from it and is the whole buffer.
  const SmoothRectBuffer flat = render_smooth_rect(worked_key(), false);
  EXPECT_EQ(flat.ink, (PixelRect{0, 0, flat.width, flat.height})) << "the opaque variant shows all";
}

// Rows are kept as their ends and one repeated pixel, a row sharing the ends of the row
// above when they are the same: every pixel still reads back as it was given.
TEST(SmoothRectBuffer, KeepsEveryRowAsGivenWhereverRowsShareTheirEnds) {
  constexpr int width = 6;
  const std::vector<std::vector<uint32_t>> rows = {
      {1, 2, 9, 9, 3, 4},  // the first row keeps its ends
      {1, 2, 8, 8, 3, 4},  // the same ends round another run: shared
      {1, 2, 7, 7, 3, 4},  // and again
      {1, 5, 7, 7, 3, 4},  // the same run's bounds, another left end
      {1, 5, 7, 7, 3, 6},  // another right end
      {1, 7, 7, 7, 7, 6},  // a longer run
      {7, 7, 7, 7, 7, 7},  // no ends at all
      {1, 5, 7, 7, 3, 6},  // ends seen two rows up, not just above
  };
  std::vector<uint32_t> pixels;
  for (const auto& row : rows) pixels.insert(pixels.end(), row.begin(), row.end());
  const SmoothRectBuffer buffer(pixels, width, int(rows.size()), 0);
  // Reading starts after all rows are stored, so a later row that damaged shared ends would show.
  for (int j = 0; j < buffer.height; ++j)
    for (int i = 0; i < width; ++i) EXPECT_EQ(buffer.pixel(i, j), rows[j][i]) << "row " << j << " pixel " << i;
}

// The corner (0, 0) is measured from the arc's centre (8, 8): 8 x sqrt 2 - 8 = 3.3 outside. (50,
// 15) is 15 from the top and bottom edges, hence -15.
TEST(RoundedRectDistance, NegativeInsideZeroOnTheEdge) {
  EXPECT_DOUBLE_EQ(rounded_rect_distance(50, 15, 100, 30, 8), -15);
  EXPECT_DOUBLE_EQ(rounded_rect_distance(50, 0, 100, 30, 8), 0);
  EXPECT_DOUBLE_EQ(rounded_rect_distance(50, -2, 100, 30, 8), 2);
  EXPECT_NEAR(rounded_rect_distance(0, 0, 100, 30, 8), 8 * std::sqrt(2.0) - 8, 1e-12);
}

TEST(CompositePixel, OpaqueTransparentAndBlended) {
  struct Case {
    uint32_t p, q, expected;
  };
  // In the last case 0x6b is 107, so white keeps 255 - 107 = 148, which is 0x94.
  const std::vector<Case> cases = {
      {0xff112233, 0x00445566, 0x112233},  // opaque shape pixel wins
      {0x00112233, 0xab445566, 0x445566},  // transparent keeps the window's low 24 bits
      {0x80ffffff, 0x00000000, 0x808080},  // over(255, 0, 128) = 128
      {0x80000000, 0x00ffffff, 0x7f7f7f},  // over(0, 255, 128) = 127
      {0x6b000000, 0x00ffffff, 0x949494},  // a shadow pixel on white
  };
  for (const Case& c : cases) {
    EXPECT_EQ(composite_pixel(c.p, c.q), c.expected) << std::hex << c.p << " over " << c.q;
  }
}

TEST(CompositeRegion, ReadsTheBufferAtTheAreaOffset) {
  // A 3 x 2 shape buffer; the area is its right 2 x 2 part.
  SmoothRectBuffer shape{{0xffff0000, 0xff00ff00, 0x00000000,  //
                          0xff0000ff, 0x80ffffff, 0xffabcdef},
                         3, 2, 0};
  std::vector<uint32_t> window = {0x00101010, 0x00202020, 0x00000000, 0x00404040};
  // Area pixel (0, 0) is shape pixel (1, 0). The area is 2 wide and the shape 3, so mixing up the
  // row lengths would change the second row.
  composite_region(shape, 1, 0, window, 2, 2);
  EXPECT_EQ(window, (std::vector<uint32_t>{0x00ff00, 0x202020, 0x808080, 0xabcdef}));
}

TEST(SmoothRectKey, EveryFieldTakesPartInEquality) {
  // A field left out of the comparison would let the cache hand out a shape with the wrong look.
  // Channels already at 255 are counted down instead of up.
  const std::vector<std::function<void(SmoothRectKey&)>> changes = {
      [](SmoothRectKey& k) { k.w++; },         [](SmoothRectKey& k) { k.h++; },
      [](SmoothRectKey& k) { k.r++; },         [](SmoothRectKey& k) { k.b++; },
      [](SmoothRectKey& k) { k.dy++; },        [](SmoothRectKey& k) { k.s++; },
      [](SmoothRectKey& k) { k.o += 0.01; },   [](SmoothRectKey& k) { k.top.g++; },
      [](SmoothRectKey& k) { k.bottom.b++; },  [](SmoothRectKey& k) { k.border.r--; },
      [](SmoothRectKey& k) { k.backdrop.r--; },
  };
  SmoothRectCache cache;
  cache.insert(worked_key(), SmoothRectBuffer{});
  EXPECT_NE(cache.find(worked_key()), nullptr);
  for (std::size_t i = 0; i < changes.size(); ++i) {
    SmoothRectKey other = worked_key();
    changes[i](other);
    EXPECT_FALSE(other == worked_key()) << "change " << i;
    EXPECT_EQ(cache.find(other), nullptr) << "change " << i;
  }
  // Equal keys must hash alike, or find could miss a stored shape.
  EXPECT_EQ(SmoothRectKeyHash{}(worked_key()), SmoothRectKeyHash{}(worked_key()));
}

// The size is checked before storing: limit + 1 entries all stay, then the next insert finds the
// cache past the bound, empties it and leaves its own entry alone there.
TEST(SmoothRectCache, EmptiedWholeOncePastTheBound) {
  SmoothRectCache cache;
  auto key = [](int i) {
    SmoothRectKey k = worked_key();
    k.w = 3 + i;
    return k;
  };
  for (int i = 0; i <= int(SmoothRectCache::limit); ++i) cache.insert(key(i), SmoothRectBuffer{});
  EXPECT_EQ(cache.size(), SmoothRectCache::limit + 1);
  EXPECT_NE(cache.find(key(0)), nullptr);

  const int next = int(SmoothRectCache::limit) + 1;
  cache.insert(key(next), SmoothRectBuffer{{1}, 1, 1, 0});
  EXPECT_EQ(cache.size(), 1u);
  EXPECT_EQ(cache.find(key(0)), nullptr);
  ASSERT_NE(cache.find(key(next)), nullptr);
  EXPECT_EQ(cache.find(key(next))->pixel(0, 0), 1u);
}

}  // namespace
