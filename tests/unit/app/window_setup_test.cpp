/*
 * Checks a window's box and background pixel as plain values, with no display opened. The box
 * comes from the options and the screen size. The background goes from a theme through
 * background_request to 16-bit channels, and background_pixel passes that request to an allocator
 * callback, here a lambda that records what it was asked.
 */
#include "app/window/window_setup.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "toolkit/render/theme.h"

namespace {

TEST(WindowBox, FromOptionsAndScreen) {
  struct Case {
    const char* name;
    bool fullscreen;
    int width;
    int height;
    WindowBox expected;
  };
  // Width and height 0 mean that no geometry was given and yield 960 by 680. Fullscreen gives 1918
  // by 1078, the 1920 by 1080 screen less 2 each way.
  const std::vector<Case> cases = {
      {"default size", false, 0, 0, {20, 20, 960, 680}},
      {"smallest geometry", false, 200, 150, {20, 20, 200, 150}},
      {"large geometry", false, 4000, 3000, {20, 20, 4000, 3000}},
      {"fullscreen ignores geometry", true, 200, 150, {0, 0, 1918, 1078}},
      {"fullscreen", true, 0, 0, {0, 0, 1918, 1078}},
  };
  for (const Case& c : cases) {
    WindowBox box = window_box(c.fullscreen, c.width, c.height, 1920, 1080);
    EXPECT_EQ(box, c.expected) << c.name << ": got " << box.x << "," << box.y << " " << box.width
                               << "x" << box.height;
  }
}

TEST(WindowBackground, ThemeBackgroundScaledBy257) {
  // 257 is 0x101, so the product repeats the byte: 0x2e becomes 0x2e2e, and 0xff reaches the full
  // 0xffff.
  EXPECT_EQ(background_request(nullptr), std::nullopt);
  // nord's background is #2e3440; github-light's is white.
  EXPECT_EQ(background_request(find_theme("nord")), (ColorRequest16{0x2e2e, 0x3434, 0x4040}));
  EXPECT_EQ(background_request(find_theme("github-light")),
            (ColorRequest16{0xffff, 0xffff, 0xffff}));
}

TEST(WindowBackground, WhiteWithoutThemeOrWhenAllocationFails) {
  constexpr unsigned long white = 0xffffff;
  int calls = 0;
  std::optional<ColorRequest16> asked;
  auto allocate_ok = [&](ColorRequest16 request) -> std::optional<unsigned long> {
    ++calls;
    asked = request;
    return 0x2e3440;
  };
  auto allocate_fails = [&](ColorRequest16) -> std::optional<unsigned long> {
    ++calls;
    return std::nullopt;
  };

  EXPECT_EQ(background_pixel(nullptr, white, allocate_ok), white);
  // Without a theme there is nothing to request, so the allocator must not run.
  EXPECT_EQ(calls, 0);

  EXPECT_EQ(background_pixel(find_theme("nord"), white, allocate_ok), 0x2e3440u);
  EXPECT_EQ(asked, (ColorRequest16{0x2e2e, 0x3434, 0x4040}));

  EXPECT_EQ(background_pixel(find_theme("nord"), white, allocate_fails), white);
  // Both lambdas share the counter: one successful call and one failed.
  EXPECT_EQ(calls, 2);
}

}  // namespace
