/*
 * Starts the real program with a window and checks what the X server reports of it, namely
 * properties, place, size and background pixels, and what ends the process. Every test launches
 * its own program and stops at once if no window came, since the later checks all go through that
 * window. The parameterized suites pair options or messages with the expected result and use the
 * case's name as the test's name.
 */
#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "tests/e2e/harness/e2e.h"

namespace {

using namespace std::chrono_literals;
using e2e::WindowGeometry;

// Spots of the default 960x680 window that no widget covers (widgets stay within
// x 20..940, y 12..628), so they show the window background.
constexpr e2e::Point background_spots[] = {{950, 660}, {5, 660}, {950, 5}};

TEST(MainWindow, CarriesTitleEventMaskAndTheDesktopProperties) {
  auto app = e2e::launch();
  ASSERT_TRUE(app->has_window());
  EXPECT_EQ(app->window.title(), "heatstrip - util_corvid");
  // The keys, the buttons, pointer motion and leaving, exposures, the structure and
  // the keyboard focus.
  EXPECT_EQ(app->window.event_mask(), 0x22806D);
  // With WM_DELETE_WINDOW listed, a window manager sends a message on close that the program can
  // answer; otherwise it would cut the client's connection.
  EXPECT_EQ(app->window.wm_protocols(),
            (std::vector<std::string>{"WM_DELETE_WINDOW", "_NET_WM_PING"}));
  // What window managers and taskbars read (desktop_test.cpp checks the values); no
  // state without --fullscreen.
  EXPECT_EQ(app->window.property_names(),
            (std::vector<std::string>{"WM_CLASS", "WM_CLIENT_MACHINE", "WM_HINTS", "WM_NAME",
                                      "WM_NORMAL_HINTS", "WM_PROTOCOLS", "_NET_WM_ICON",
                                      "_NET_WM_NAME", "_NET_WM_PID"}));
}

struct GeometryCase {
  const char* name;
  std::vector<std::string> args;
  // Position, inner size and border width, in that order. The size leaves the border out:
  // fullscreen is 1278 wide because a border of 1 on each side makes up the screen's 1280.
  WindowGeometry expected;
};

void PrintTo(const GeometryCase& c, std::ostream* out) { *out << c.name; }

class WindowBox : public testing::TestWithParam<GeometryCase> {};

TEST_P(WindowBox, IsPlacedAndSizedFromTheOptions) {
  auto app = e2e::launch({.args = GetParam().args});
  ASSERT_TRUE(app->has_window());
  // By default x is 20 and the border 1, so the inside must start at 21 on the root.
  WindowGeometry expected = GetParam().expected;
  EXPECT_EQ(app->window.geometry(), expected);
  // A direct child of the root: its inside starts just within the border.
  EXPECT_EQ(app->window.origin_on_root(),
            (e2e::Point{expected.x + expected.border_width, expected.y + expected.border_width}));
}

// The private server's screen is 1280x1024.
INSTANTIATE_TEST_SUITE_P(
    Options, WindowBox,
    testing::Values(
        GeometryCase{"default", {}, {20, 20, 960, 680, 1}},
        GeometryCase{"geometry_640x480", {"--geometry", "640x480"}, {20, 20, 640, 480, 1}},
        GeometryCase{"smallest_geometry", {"--geometry=200x150"}, {20, 20, 200, 150, 1}},
        GeometryCase{"fullscreen", {"--fullscreen"}, {0, 0, 1278, 1022, 1}},
        GeometryCase{"fullscreen_beats_geometry",
                     {"--geometry", "640x480", "--fullscreen"},
                     {0, 0, 1278, 1022, 1}}),
    [](const testing::TestParamInfo<GeometryCase>& info) { return info.param.name; });

struct BackgroundCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  // Red, green and blue as 0xRRGGBB, the same form the sampled pixels have.
  std::uint32_t expected;
};

void PrintTo(const BackgroundCase& c, std::ostream* out) { *out << c.name; }

class WindowBackground : public testing::TestWithParam<BackgroundCase> {};

TEST_P(WindowBackground, ShowsTheThemeBackgroundOrWhite) {
  auto app = e2e::launch({.args = GetParam().args, .env = GetParam().env});
  ASSERT_TRUE(app->has_window());
  // Sample after the first paint too, not only the server's clearing at map time.
  ASSERT_TRUE(app->process.still_running_after(500ms));
  // Compared as text so that a failure shows readable colours.
  std::string expected = e2e::rgb_text(GetParam().expected);
  for (e2e::Point spot : background_spots) {
    EXPECT_EQ(e2e::rgb_text(app->window.pixel(spot.x, spot.y)), expected) << "at " << spot;
  }
}

// The option and the variable must lead to the same nord colour. Where both are given they name
// different themes, so the colour tells which one won.
INSTANTIATE_TEST_SUITE_P(
    Themes, WindowBackground,
    testing::Values(
        BackgroundCase{"no_theme", {}, {}, 0xffffff},
        BackgroundCase{"empty_theme_variable", {}, {{"QUILLKIT_THEME", ""}}, 0xffffff},
        BackgroundCase{"nord_option", {"--theme", "nord"}, {}, 0x2e3440},
        BackgroundCase{"nord_variable", {}, {{"QUILLKIT_THEME", "nord"}}, 0x2e3440},
        BackgroundCase{"option_beats_variable",
                       {"--theme=solarized-light"},
                       {{"QUILLKIT_THEME", "nord"}},
                       0xfdf6e3}),
    [](const testing::TestParamInfo<BackgroundCase>& info) { return info.param.name; });

TEST(MainWindow, DeleteRequestEndsTheProgramWithStatusZero) {
  auto app = e2e::launch();
  ASSERT_TRUE(app->has_window());
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
}

// Both strings name atoms. One case has the type of a close request but another protocol in its
// first word, the other a type the program does not know, so checking only one of the two would
// not be enough.
struct MessageCase {
  const char* name;
  const char* message_type;
  const char* first_word;
};

void PrintTo(const MessageCase& c, std::ostream* out) { *out << c.name; }

class OtherClientMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(OtherClientMessage, LeavesTheWindowOpenUntilTheDeleteRequest) {
  auto app = e2e::launch();
  ASSERT_TRUE(app->has_window());
  app->window.send_client_message(GetParam().message_type, GetParam().first_word);
  // The pause gives the program time to act on the message; without it the window could still be
  // viewable just because nothing had been handled yet.
  EXPECT_TRUE(app->process.still_running_after(500ms));
  EXPECT_TRUE(app->window.viewable());
  // The real request must still work afterwards, which shows that the program went on handling
  // events.
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
}

INSTANTIATE_TEST_SUITE_P(
    Messages, OtherClientMessage,
    testing::Values(MessageCase{"take_focus_protocol", "WM_PROTOCOLS", "WM_TAKE_FOCUS"},
                    MessageCase{"foreign_message_type", "HEATSTRIP_TEST_MESSAGE", "PRIMARY"}),
    [](const testing::TestParamInfo<MessageCase>& info) { return info.param.name; });

// Without --logging or --screenshot no handler is installed: the default action ends it.
TEST(MainWindow, StopSignalsWithoutLoggingTakeTheirDefaultAction) {
  // Each signal ends its process, so each needs a new launch.
  for (int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    auto app = e2e::launch();
    ASSERT_TRUE(app->has_window());
    app->process.send_signal(signal);
    // Death by the signal is told apart from a normal exit: a handler that ended the program with
    // a status of its own would fail here.
    EXPECT_EQ(app->process.wait_for_exit(), e2e::killed_by(signal));
  }
}

}  // namespace
