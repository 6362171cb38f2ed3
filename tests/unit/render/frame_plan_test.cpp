/*
 * Checks the geometry behind partial repaints, with no X connection. plan_frame turns widget
 * changes into the areas to repaint, or into a full frame when they cover most of the window. The
 * canvas tests ask what has been painted under a shape at a given moment. The last test renders
 * shapes and compares their pixels with the rectangle predicted for them, since too small a
 * prediction would miss part of a shadow.
 */
#include <gtest/gtest.h>

#include <vector>

#include "toolkit/render/frame_canvas.h"
#include "toolkit/render/frame_plan.h"
#include "toolkit/render/smooth_rect.h"

namespace {

// Rectangles here exclude their right and bottom edges, so this one is 960 x 680, or 652,800
// pixels.
const PixelRect window{0, 0, 960, 680};

struct PlanCase {
  const char* name;
  std::vector<WidgetChange> changes;
  FramePlan expected;
};

TEST(PlanFrame, DamageIsWhatChangedWidgetsCoveredAndCover) {
  const PixelRect graph{20, 100, 940, 275};
  const PixelRect entry{110, 495, 165, 529};
  const PixelRect vertical{300, 105, 303, 260}, horizontal{80, 150, 935, 153};
  const PixelRect readout{80, 110, 935, 131};
  // Builds a change with empty extents before and after, so that damage can come from its parts
  // alone.
  auto moved = [](std::vector<PixelRect> parts) { return WidgetChange{{}, {}, true, std::move(parts)}; };
  // Parts are merged when they fill much of their bounding box. The graph and the small box below
  // it cover 161,800 of 202,400 pixels, about 80%, and become one part. The graph and the entry
  // cover 162,870 of 394,680, about 41%, and stay two. The crosshair fills about 16% of its box. A
  // change of 480,000 pixels, about 74% of the window, makes the frame full, in one piece or in
  // two.
  const std::vector<PlanCase> cases = {
      {"nothing changed", {{graph, graph, false}}, {false, {}, {}}},
      {"one widget", {{graph, graph, true}, {entry, entry, false}}, {false, graph, {graph}}},
      {"grown and moved", {{{10, 10, 20, 20}, {15, 15, 40, 30}, true}},
       {false, {10, 10, 40, 30}, {{10, 10, 40, 30}}}},
      {"cut by the window", {{{-10, 600, 50, 700}, {-10, 600, 50, 700}, true}},
       {false, {0, 600, 50, 680}, {{0, 600, 50, 680}}}},
      {"two that fill their bounding box: one part",
       {{graph, graph, true}, {{20, 300, 60, 320}, {20, 300, 60, 320}, true}},
       {false, {20, 100, 940, 320}, {{20, 100, 940, 320}}}},
      {"far apart: two parts", {{graph, graph, true}, {entry, entry, true}},
       {false, {20, 100, 940, 529}, {graph, entry}}},
      {"most of the window", {{{0, 0, 960, 500}, {0, 0, 960, 500}, true}}, {true, window, {window}}},
      {"most of the window in parts", {{{0, 0, 960, 250}, {0, 0, 960, 250}, true},
                                       {{0, 430, 960, 680}, {0, 430, 960, 680}, true}},
       {true, window, {window}}},
      {"a crosshair: its parts alone, not the widget's extents",
       {{graph, graph, true, {vertical, horizontal, readout}}},
       {false, {80, 105, 935, 260}, {vertical, horizontal, readout}}},
      {"parts cut by the window, empty ones dropped",
       {moved({{-5, 10, 3, 20}, {}, {950, 670, 970, 690}})},
       {false, {0, 10, 960, 680}, {{0, 10, 3, 20}, {950, 670, 960, 680}}}},
      {"a change that alters nothing", {moved({{}})}, {false, {}, {}}},
      {"parts that fill most of their bounding box: one part",
       {moved({{0, 0, 100, 60}, {0, 40, 100, 100}})}, {false, {0, 0, 100, 100}, {{0, 0, 100, 100}}}},
  };
  for (const PlanCase& c : cases) {
    SCOPED_TRACE(c.name);
    const FramePlan plan = plan_frame(c.changes, window);
    EXPECT_EQ(plan.full, c.expected.full);
    EXPECT_EQ(plan.damage, c.expected.damage);
    EXPECT_EQ(plan.parts, c.expected.parts);
  }
  std::vector<PixelRect> many;
  // The loop runs to most_frame_parts inclusive, so there is one part too many. They are 2 pixels
  // wide and 10 apart, leaving most of their box empty, so it is their number that merges them.
  for (int i = 0; i <= most_frame_parts; ++i) many.push_back({10 * i, 0, 10 * i + 2, 2});
  const FramePlan plan = plan_frame({moved(many)}, window);
  EXPECT_EQ(plan.parts, (std::vector<PixelRect>{{0, 0, 10 * most_frame_parts + 2, 2}}))
      << "too many parts are painted as one";
}

// Three widgets in a column, the middle one painting now.
FrameCanvas column_canvas() {
  FrameCanvas canvas;
  canvas.width = 100;
  canvas.height = 300;
  canvas.clip = {0, 0, 100, 300};
  // The first rectangle of a widget takes in its shadow and the second its content. The first
  // widget's shadow thus reaches row 110 while its content stops at 100. The numbers 1 to 6 tell
  // apart what each widget paints as body and as content.
  canvas.widgets = {{{0, 0, 100, 110}, {0, 0, 100, 100}, 1, 2},
                    {{0, 100, 100, 200}, {0, 100, 100, 200}, 3, 4},
                    {{0, 190, 100, 300}, {0, 190, 100, 300}, 5, 6}};
  canvas.current = 1;
  return canvas;
}

TEST(FrameCanvas, KnowsWhereOnlyTheBackgroundLies) {
  const FrameCanvas canvas = column_canvas();
  // The last argument says whether the current widget has already drawn. If so, its own area no
  // longer counts as bare.
  EXPECT_TRUE(bare_under(canvas, {0, 120, 100, 180}, false));
  EXPECT_FALSE(bare_under(canvas, {0, 120, 100, 180}, true)) << "the widget has drawn already";
  EXPECT_FALSE(bare_under(canvas, {0, 105, 100, 180}, false)) << "the first widget's shadow";
  EXPECT_TRUE(bare_under(canvas, {0, 195, 100, 220}, false)) << "a later widget paints after";
  FrameCanvas clipped = canvas;
  // The shadow reaches down to row 110 and the clip starts at 150, so their overlap cannot be
  // touched in this frame.
  clipped.clip = {0, 150, 100, 300};
  EXPECT_TRUE(bare_under(clipped, {0, 105, 100, 180}, false)) << "only the clip counts";
}

TEST(FrameCanvas, UnderlayNamesWhatPaintedUnderAShape) {
  const FrameCanvas canvas = column_canvas();
  EXPECT_TRUE(underlay_of(canvas, {0, 120, 100, 180}, false).painted.empty());
  using Painted = std::vector<std::pair<int, uint64_t>>;
  EXPECT_EQ(underlay_of(canvas, {0, 105, 100, 180}, false).painted, (Painted{{0, 1}}))
      << "the first widget's body only: its content stops above";
  // Starting at row 90 the area meets the first widget's content as well, which adds its 2. With
  // the last argument true, the current widget's own 3 and 4 follow.
  EXPECT_EQ(underlay_of(canvas, {0, 90, 100, 180}, true).painted, (Painted{{0, 1}, {0, 2}, {1, 3}, {1, 4}}));
}

TEST(SmoothRectInk, HoldsEveryPixelThatIsNotTransparent) {
  // The keys cover the extremes: the smallest shape of 3 x 3, a shadow moved upwards by -4, one
  // with s of 0, and one with o of 0.
  for (const SmoothRectKey& key : {
           SmoothRectKey{100, 30, 8, 1, 6, 16, 0.45, {100, 150, 200}, {50, 60, 70}, {255, 0, 0}, {}},
           SmoothRectKey{55, 34, 8, 1, 6, 16, 0.225, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}},
           SmoothRectKey{40, 20, 5, 1, -4, 3, 0.8, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}},
           SmoothRectKey{3, 3, 1, 1, 6, 0, 0.5, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}},
           SmoothRectKey{30, 30, 8, 1, 6, 16, 0.0, {1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {}},
       }) {
    SCOPED_TRACE(testing::Message() << key.w << "x" << key.h << " dy " << key.dy << " s " << key.s << " o " << key.o);
    const SmoothRectBuffer buffer = render_smooth_rect(key, true);
    const PixelRect ink = smooth_rect_ink(key.w, key.h, key.dy, key.s, key.o);
    int outside = 0;
    for (int j = 0; j < buffer.height; ++j)
      for (int i = 0; i < buffer.width; ++i) {
        // Subtracting the margin gives coordinates relative to the shape, the ones the ink
        // rectangle uses. They are negative above and to the left of it.
        const int x = i - buffer.margin, y = j - buffer.margin;
        const bool inside = x >= ink.x0 && x < ink.x1 && y >= ink.y0 && y < ink.y1;
        // The top byte is alpha. Only visible pixels outside the rectangle count as errors, so a
        // rectangle that is larger than necessary still passes.
        if (!inside && buffer.pixels[std::size_t(j) * buffer.width + i] >> 24) ++outside;
      }
    EXPECT_EQ(outside, 0);
  }
}

}  // namespace
