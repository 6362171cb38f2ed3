/*
 * Checks the values a window is set up with and how its client messages are sorted, all without a
 * display. Box, size hints, icon data and background are computed from plain arguments, and the
 * one step that would need a server, colour allocation, is a callback. The box feeds the size
 * hints, which must carry it unchanged. The icon tests cover both the packing of images and the
 * pixels of the built-in ones.
 */
#include "app/window/x_window_decisions.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "toolkit/render/theme.h"

namespace {

using namespace size_hint_flag;

TEST(WindowBox, FromOptionsAndScreen) {
  struct Case {
    const char* name;
    bool fullscreen;
    int width;
    int height;
    WindowBox expected;
  };
  // The 0 by 0 case falls back to 960 by 680, while a given size is taken as it is, even when
  // larger than the 1920 by 1080 screen.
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
  EXPECT_EQ(background_request(nullptr), std::nullopt);
  // nord's background is #2e3440; github-light's is white.
  EXPECT_EQ(background_request(find_theme("nord")), (ColorRequest16{0x2e2e, 0x3434, 0x4040}));
  // White is the upper end of the scaling: 0xff * 257 is exactly 0xffff, so no channel overflows
  // 16 bits.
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
  // The null theme returns white before any allocation is tried.
  EXPECT_EQ(calls, 0);

  EXPECT_EQ(background_pixel(find_theme("nord"), white, allocate_ok), 0x2e3440u);
  EXPECT_EQ(asked, (ColorRequest16{0x2e2e, 0x3434, 0x4040}));

  EXPECT_EQ(background_pixel(find_theme("nord"), white, allocate_fails), white);
  // A failed allocation is tried once, not repeated: one call for each of the two themed requests.
  EXPECT_EQ(calls, 2);
}

TEST(NormalSizeHints, ProgramPlacesTheWindowAndTheUserSizedItOnlyThroughGeometry) {
  struct Case {
    const char* name;
    WindowBox box;
    bool size_from_user;
    long flags;
  };
  // Only the size flag changes hands: a --geometry size sets user_size in place of program_size,
  // while the position stays the program's in each case.
  const std::vector<Case> cases = {
      {"default", {20, 20, 960, 680}, false, program_position | program_size | min_size},
      {"--geometry", {20, 20, 640, 480}, true, program_position | user_size | min_size},
      {"--fullscreen", {0, 0, 1918, 1078}, false, program_position | program_size | min_size},
  };
  for (const Case& c : cases) {
    NormalSizeHints hints = normal_size_hints(c.box, c.size_from_user);
    EXPECT_EQ(hints.flags, c.flags) << c.name;
    EXPECT_EQ(hints.box, c.box) << c.name;
    // The minimum is the same 200 by 150 for each box, fullscreen included.
    EXPECT_EQ(hints.min_width, 200) << c.name;
    EXPECT_EQ(hints.min_height, 150) << c.name;
  }
}

TEST(NetWmIcon, EachImageIsItsSizeThenItsRows) {
  const std::uint32_t one[] = {0xff102030};
  const std::uint32_t two[] = {0x00000000, 0x80ff0000, 0x4000ff00, 0xff0000ff};
  // The size is written twice, as width and height, so the 2 by 2 image takes 2 + 4 entries. Each
  // 32-bit pixel fills one unsigned long, because Xlib takes format-32 property data as longs even
  // where a long has 64 bits.
  EXPECT_EQ(net_wm_icon({{1, one}, {2, two}}),
            (std::vector<unsigned long>{1, 1, 0xff102030, 2, 2, 0x00000000, 0x80ff0000,
                                        0x4000ff00, 0xff0000ff}));
  EXPECT_EQ(net_wm_icon({}), std::vector<unsigned long>{});
}

// The build rasterised packaging/heatstrip.svg: a dark rounded panel (transparent
// corners) with a white thermometer on the left.
TEST(AppIcon, IsTheProjectIconAtSixteenThirtyTwoAndFortyEight) {
  const std::vector<IconImage>& images = app_icon_images();
  ASSERT_EQ(images.size(), 3u);
  const int sizes[] = {16, 32, 48};
  for (size_t i = 0; i < images.size(); ++i) {
    const int size = images[i].size;
    EXPECT_EQ(size, sizes[i]);
    // Takes a position as fractions of the side, so one set of points serves all three sizes. The
    // tube at 17/64, 12/64 is column 4, row 3 at size 16, and column 12, row 9 at size 48.
    auto pixel = [&](double fx, double fy) {
      return images[i].argb[int(fy * size) * size + int(fx * size)];
    };
    SCOPED_TRACE(size);
    EXPECT_EQ(pixel(0, 0) >> 24, 0u) << "corner";
    EXPECT_EQ(pixel(0.5, 0.1) >> 24, 0xffu) << "panel";
    // The thermometer's tube at x 10..24 of 64, above the red column (y 20).
    const std::uint32_t tube = pixel(17.0 / 64, 12.0 / 64);
    // Blue, green and red must each be bright; a dark panel pixel or one from the red column would
    // fail.
    for (int shift : {0, 8, 16}) EXPECT_GT((tube >> shift) & 0xff, 0xb0u) << "thermometer";
  }
}

TEST(ClientMessages, CloseOnTheDeleteWordPingOnlyAsAProtocolMessage) {
  const ProtocolAtoms atoms{.wm_protocols = 100, .wm_delete_window = 101, .net_wm_ping = 102};
  struct Case {
    unsigned long type;
    unsigned long first_word;
    ClientMessageKind kind;
  };
  // 555 matches none of the atoms and 103 is neither known word, so a wrong type and a wrong word
  // are tried apart.
  const std::vector<Case> cases = {
      {100, 101, ClientMessageKind::close},
      // Today's close request does not look at the message type.
      {555, 101, ClientMessageKind::close},
      {100, 102, ClientMessageKind::ping},
      {555, 102, ClientMessageKind::other},
      {100, 103, ClientMessageKind::other},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(client_message_kind(c.type, c.first_word, atoms), c.kind)
        << c.type << " " << c.first_word;
  }
}

}  // namespace
