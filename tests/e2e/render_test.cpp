#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/e2e.h"
#include "tests/e2e/harness/monitor_controls.h"
#include "tests/support/console_texts.h"

namespace {

using namespace std::chrono_literals;

using console_texts::no_sensor_report;

// ---- A window partly off the screen ----

struct OffScreenCase {
  const char* name;
  std::vector<std::string> args;
  std::optional<e2e::Point> move_to;  // where the harness moves the window, on the root
  std::vector<e2e::Point> visible;    // window spots still on the 1280x1024 screen
  e2e::Point sample_button;           // a visible part of "Sample now"
};

void PrintTo(const OffScreenCase& c, std::ostream* out) { *out << c.name; }

class OffScreen : public testing::TestWithParam<OffScreenCase> {};

TEST_P(OffScreen, KeepsPaintingAndAnsweringAndClosesNormally) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const OffScreenCase& c = GetParam();
  auto app = e2e::launch_without_sensors(c.args);
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(app->process.wait_for_stdout(no_sensor_report));
  if (c.move_to) {
    XMoveWindow(app->window.display(), app->window.id(), c.move_to->x, c.move_to->y);
    XSync(app->window.display(), False);
  }
  // Every motion repaints the whole window, the parts off the screen included.
  for (int round = 0; round < 20; ++round) {
    for (e2e::Point spot : c.visible) app->window.move_to(spot.x, spot.y);
  }
  app->window.click(c.sample_button.x, c.sample_button.y);
  EXPECT_TRUE(app->process.wait_for_stdout(no_sensor_report + no_sensor_report));
  EXPECT_TRUE(app->process.still_running_after(200ms));
  EXPECT_TRUE(app->window.viewable());
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Places, OffScreen,
    testing::Values(
        OffScreenCase{"larger_than_the_screen",
                      {"--theme", "nord", "--geometry", "1400x1100"},
                      std::nullopt,
                      {{100, 150}, {800, 240}, {500, 400}},
                      // The window's extra height moved the buttons down.
                      e2e::middle_of_in("sample_button", 1400, 1100)},
        OffScreenCase{"moved_past_the_right_edge",
                      {"--theme", "nord"},
                      e2e::Point{1000, 100},
                      {{100, 150}, {250, 240}, {200, 400}},
                      e2e::monitor_controls::sample_now},
        OffScreenCase{"moved_past_the_top_left_corner",
                      {"--theme", "nord"},
                      e2e::Point{-100, -300},
                      {{300, 350}, {800, 450}, {500, 400}},
                      e2e::in_widget("sample_button", 130, 17)},
        OffScreenCase{"plain_look_moved_past_the_right_edge",
                      {},
                      e2e::Point{1000, 100},
                      {{100, 150}, {250, 240}, {200, 400}},
                      e2e::monitor_controls::sample_now}),
    [](const testing::TestParamInfo<OffScreenCase>& info) { return info.param.name; });

// ---- Covered and uncovered again ----

struct ModeCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
};

void PrintTo(const ModeCase& c, std::ostream* out) { *out << c.name; }

// An override-redirect window (no window manager needed) over part of another, in its
// own colour; unmapped and destroyed when this goes away.
class CoveringWindow {
 public:
  CoveringWindow(Display* display, e2e::Point at, int width, int height, unsigned long pixel)
      : display_(display) {
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = pixel;
    window_ = XCreateWindow(display, DefaultRootWindow(display), at.x, at.y, unsigned(width),
                            unsigned(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                            CWOverrideRedirect | CWBackPixel, &attributes);
    XMapRaised(display, window_);
    XSync(display, False);
  }
  ~CoveringWindow() {
    XUnmapWindow(display_, window_);
    XDestroyWindow(display_, window_);
    XSync(display_, False);
  }
  CoveringWindow(const CoveringWindow&) = delete;
  CoveringWindow& operator=(const CoveringWindow&) = delete;

 private:
  Display* display_;
  Window window_;
};

// What the screen shows there (a window's own read-back of a covered part is undefined).
std::uint32_t root_pixel(Display* display, int x, int y) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return 0;
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return static_cast<std::uint32_t>(pixel & 0xffffff);
}

class RenderModes : public testing::TestWithParam<ModeCase> {};

TEST_P(RenderModes, RestoreTheWindowExactlyAfterAnotherWindowCoveredIt) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch_without_sensors(GetParam().args, GetParam().env);
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(app->process.wait_for_stdout(no_sensor_report));
  // Keep the pointer off the window: its motion would move the graph's hover lines.
  app->window.move_to(1100, 900);
  e2e::RgbImage before = e2e::settled_capture(app->window);

  {
    // Over the graph, the list, the entries, the buttons and the footer.
    e2e::Point origin = app->window.origin_on_root();
    constexpr std::uint32_t magenta = 0xff00ff;
    CoveringWindow cover(app->window.display(), {origin.x + 100, origin.y + 200}, 600, 420,
                         magenta);
    ASSERT_EQ(e2e::rgb_text(root_pixel(app->window.display(), origin.x + 400, origin.y + 450)),
              e2e::rgb_text(magenta))
        << "the cover did not show";
  }

  e2e::RgbImage after = app->window.capture();
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       !e2e::difference(before, after).empty() && std::chrono::steady_clock::now() < deadline;) {
    std::this_thread::sleep_for(20ms);
    after = app->window.capture();
  }
  EXPECT_EQ(e2e::difference(before, after), "");
  EXPECT_EQ(app->process.stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Modes, RenderModes,
    testing::Values(
        ModeCase{"default", {}, {}},
        ModeCase{"immediate_variable", {}, {{"QUILLKIT_RENDER_MODE", "immediate"}}},
        ModeCase{"dirty_variable", {}, {{"QUILLKIT_RENDER_MODE", "dirty"}}},
        ModeCase{"retained_variable", {}, {{"QUILLKIT_RENDER_MODE", "retained"}}},
        ModeCase{"immediate_option", {"--render-mode", "immediate"}, {}},
        ModeCase{"dirty_option", {"--render-mode=dirty"}, {}},
        ModeCase{"retained_option", {"--render-mode", "retained"}, {}},
        ModeCase{"prerender_option", {"--prerender"}, {}},
        // The option wins over the variable.
        ModeCase{"immediate_option_over_dirty_variable",
                 {"--render-mode", "immediate"},
                 {{"QUILLKIT_RENDER_MODE", "dirty"}}}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

INSTANTIATE_TEST_SUITE_P(
    RoundedModes, RenderModes,
    testing::Values(ModeCase{"dirty", {"--theme", "nord", "--render-mode", "dirty"}, {}},
                    ModeCase{"retained", {"--theme", "nord", "--render-mode", "retained"}, {}}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// An Expose in the immediate mode repaints everything: the shadows must come out as
// they were, not darkened where nothing was covered.
INSTANTIATE_TEST_SUITE_P(
    RoundedImmediate, RenderModes,
    testing::Values(ModeCase{"dark_theme", {"--theme", "nord", "--render-mode", "immediate"}, {}},
                    ModeCase{"light_theme",
                             {"--theme", "solarized-light", "--render-mode", "immediate"},
                             {}}),
    [](const testing::TestParamInfo<ModeCase>& info) { return info.param.name; });

// The smooth shapes blend their soft shadows with what lies under them; a repaint over
// the previous frame would lay one more shadow over the last (black halos under the
// graph, entries and buttons after a few hundred pointer motions).
TEST(RoundedLook, RepeatedRepaintsLeaveThePixelsAlone) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch_without_sensors({"--theme", "nord"});
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(app->process.wait_for_stdout(no_sensor_report));
  app->window.move_to(1100, 900);
  e2e::RgbImage before = e2e::settled_capture(app->window);
  // Below the footer: each motion repaints, and the graph's hover lines stay away.
  for (int i = 0; i < 20; ++i) app->window.move_to(500 + i % 2, 650);
  app->window.move_to(1100, 900);
  EXPECT_EQ(e2e::difference(before, e2e::settled_capture(app->window)), "");
}

}  // namespace
