/*
 * Checks how the area under a smooth shape is split into rectangles to read back. One test renders
 * shapes and proves opaque_interior by their alpha; the other feeds fixed rectangles to
 * read_back_areas and has expect_tiling count the cover of each clip pixel. Rectangles are
 * half-open: x1 and y1 lie just outside.
 */
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/render/smooth_rect.h"

namespace {

SmoothRectKey key_of(int w, int h, int r) {
  return {w, h, r, 1, 6, 16, 0.45, {100, 150, 200}, {50, 60, 70}, {255, 0, 0}, {0, 0, 0}};
}

TEST(OpaqueInterior, EveryPixelThereIsOpaque) {
  for (const SmoothRectKey& key : {key_of(920, 175, 18), key_of(180, 34, 8), key_of(55, 34, 8),
                                   key_of(3, 3, 1), key_of(100, 30, 15)}) {
    // Passing true keeps alpha in the top byte, which the check below relies on.
    SmoothRectBuffer shape = render_smooth_rect(key, true);
    PixelRect inner = opaque_interior(key, shape.margin);
    for (int y = inner.y0; y < inner.y1; ++y) {
      for (int x = inner.x0; x < inner.x1; ++x) {
        ASSERT_EQ(shape.pixel(x, y) >> 24, 255u)
            << key.w << "x" << key.h << " at (" << x << ", " << y << ")";
      }
    }
  }
}

// The areas read back, plus the opaque part left out, cover the clipped area exactly once.
void expect_tiling(const PixelRect& clip, const PixelRect& opaque,
                   const std::vector<PixelRect>& areas) {
  // An opaque part outside the clip comes out inverted and matches no pixel: clip 0 to 40 and
  // opaque from 43 give x0 43, x1 40.
  const PixelRect inner{std::max(clip.x0, opaque.x0), std::max(clip.y0, opaque.y0),
                        std::min(clip.x1, opaque.x1), std::min(clip.y1, opaque.y1)};
  for (int y = clip.y0; y < clip.y1; ++y) {
    for (int x = clip.x0; x < clip.x1; ++x) {
      int covered = 0;
      for (const PixelRect& a : areas) covered += x >= a.x0 && x < a.x1 && y >= a.y0 && y < a.y1;
      // A single area is the whole clip, opaque part included, so nothing counts as skipped.
      const bool skipped = areas.size() > 1 && x >= inner.x0 && x < inner.x1 &&
                           y >= inner.y0 && y < inner.y1;
      ASSERT_EQ(covered, skipped ? 0 : 1) << "(" << x << ", " << y << ")";
    }
  }
}

TEST(ReadBackAreas, BandsOnlyAroundALargeOpaquePart) {
  struct Case {
    const char* what;
    PixelRect clip, opaque;
    std::size_t areas;
  };
  // Clipped at 500, the opaque part reaches the right edge, so no band remains there.
  const Case cases[] = {
      {"panel: four bands", {0, 0, 968, 223}, {43, 25, 925, 198}, 4},
      {"button: one request", {0, 0, 228, 82}, {33, 25, 195, 57}, 1},
      {"panel clipped at the right edge", {0, 0, 500, 223}, {43, 25, 925, 198}, 3},
      {"opaque part outside the clip", {0, 0, 40, 223}, {43, 25, 925, 198}, 1},
      {"no opaque part", {0, 0, 30, 30}, {10, 10, 10, 10}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<PixelRect> areas = read_back_areas(c.clip, c.opaque);
    EXPECT_EQ(areas.size(), c.areas);
    expect_tiling(c.clip, c.opaque, areas);
  }
}

}  // namespace
