#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <climits>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

#include "tests/e2e/harness/csv_log.h"
#include "tests/e2e/harness/e2e.h"
#include "tests/e2e/harness/monitor_controls.h"
#include "tests/support/synthetic_reports.h"
#include "tests/support/console_texts.h"

// How the window behaves towards the rest of the desktop: other clients, window managers
// and the pointer leaving it. No window manager runs; the harness plays its part.
namespace {

using namespace std::chrono_literals;

using console_texts::no_sensor_report;

// The pixels of one box of a capture, row by row.
std::vector<std::uint32_t> pixels_in(const e2e::RgbImage& image, WidgetBox box) {
  std::vector<std::uint32_t> pixels;
  for (int y = box.y; y < box.y + box.height && y < image.height; ++y) {
    for (int x = box.x; x < box.x + box.width && x < image.width; ++x) {
      pixels.push_back(image.at(x, y));
    }
  }
  return pixels;
}

// A capture of this size once two in a row agree.
e2e::RgbImage settled_capture_of_size(e2e::AppWindow& window, int width, int height) {
  for (auto deadline = std::chrono::steady_clock::now() + 5s;
       std::chrono::steady_clock::now() < deadline;) {
    e2e::RgbImage image = e2e::settled_capture(window);
    if (image.width == width && image.height == height) return image;
    std::this_thread::sleep_for(50ms);
  }
  ADD_FAILURE() << "the window never became " << width << "x" << height;
  return {};
}

int count_of(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// The progress label as the program mirrors it with HEATSTRIP_TEST_LABELS=1.
std::string progress_text(const e2e::AppWindow& window) {
  std::string labels = window.property("_HEATSTRIP_LABELS").text();
  return labels.substr(0, labels.find('\n'));
}

bool wait_for_progress(const e2e::AppWindow& window, const std::string& expected) {
  for (auto deadline = std::chrono::steady_clock::now() + 8s;
       std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(10ms)) {
    if (progress_text(window) == expected) return true;
  }
  ADD_FAILURE() << "the progress label says \"" << progress_text(window) << "\", not \""
                << expected << "\"";
  return false;
}

void clear_entry(e2e::AppWindow& window) {
  window.press_key("End");
  for (int i = 0; i < 4; ++i) window.press_key("BackSpace");
}

// ---- Destroyed by another client ----

struct DestroyCase {
  const char* name;
  // two_zones: a live run repaints every second, and some of its requests meet the
  // vanished window.
  const char* fixture;
};

void PrintTo(const DestroyCase& c, std::ostream* out) { *out << c.name; }

class DestroyedWindow : public testing::TestWithParam<DestroyCase> {};

TEST_P(DestroyedWindow, EndsTheRunAsACloseDoes) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir logs;
  const std::string log = logs.file("run.csv");
  auto app = e2e::launch({.args = {"--logging", log, "--interval", "0.1"},
                          .sysfs_fixture = project_fixture(GetParam().fixture)});
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(e2e::wait_for_log_rows(log, "sample", 2));

  app->window.destroy();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stderr_text(), "");
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(e2e::log_lines(log)));
}

INSTANTIATE_TEST_SUITE_P(
    Runs, DestroyedWindow,
    testing::Values(DestroyCase{"idle", "sysfs/empty"},
                    DestroyCase{"during_a_live_run", "sysfs/two_zones"}),
    [](const testing::TestParamInfo<DestroyCase>& info) { return info.param.name; });

// ---- The pointer leaves the window ----

struct LeaveCase {
  const char* name;
  std::vector<std::string> args;
  e2e::Point exit;  // where the pointer goes, in window coordinates, outside the window
};

void PrintTo(const LeaveCase& c, std::ostream* out) { *out << c.name; }

class PointerLeaves : public testing::TestWithParam<LeaveCase> {};

// Moves the pointer from far away onto the plot, where the crosshair and the read-out
// show; returns the window as it was before.
e2e::RgbImage hover_the_plot(e2e::AppWindow& window) {
  window.move_to(1100, 900);
  e2e::RgbImage before = e2e::settled_capture(window);
  window.move_to(400, 180);
  EXPECT_NE(e2e::difference(before, e2e::settled_capture(window)), "");
  return before;
}

TEST_P(PointerLeaves, ClearsTheHoverAsLeavingThePlotDoes) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch_without_sensors(GetParam().args);
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(app->process.wait_for_stdout(no_sensor_report));
  const e2e::RgbImage before = hover_the_plot(app->window);

  // Straight out of the plot, past the window's edge: no motion lands outside the plot
  // inside the window, only the pointer leaving it.
  app->window.move_to(GetParam().exit.x, GetParam().exit.y);
  EXPECT_EQ(e2e::difference(before, e2e::settled_capture(app->window)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Exits, PointerLeaves,
    testing::Values(LeaveCase{"above_the_window", {}, {400, -15}},
                    LeaveCase{"right_of_the_window", {}, {1100, 180}},
                    LeaveCase{"rounded_look", {"--theme", "nord"}, {400, -15}}),
    [](const testing::TestParamInfo<LeaveCase>& info) { return info.param.name; });

// A window mapped over the pointer takes it from the window below: a LeaveNotify
// without any motion.
TEST(PointerLeaves, OntoAWindowOnTopClearsTheHover) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch_without_sensors();
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(app->process.wait_for_stdout(no_sensor_report));
  const e2e::RgbImage before = hover_the_plot(app->window);

  Display* display = app->window.display();
  e2e::Point origin = app->window.origin_on_root();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0xff00ff;
  Window cover = XCreateWindow(display, DefaultRootWindow(display), origin.x + 300,
                               origin.y + 120, 300, 120, 0, CopyFromParent, InputOutput,
                               CopyFromParent, CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
  // Long enough for the program to have painted the hover away under the cover.
  std::this_thread::sleep_for(300ms);
  XDestroyWindow(display, cover);
  XSync(display, False);
  EXPECT_EQ(e2e::difference(before, e2e::settled_capture(app->window)), "");
}

// ---- One keyboard focus ----

namespace controls = e2e::monitor_controls;

TEST(KeyboardFocus, ReturnAndSpaceInTheCountEntryReachOnlyTheEntry) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch_without_sensors();
  ASSERT_TRUE(app->has_window());
  app->window.click(controls::selftest.x, controls::selftest.y);
  ASSERT_TRUE(app->process.wait_for_stdout("selftest: ok"));
  app->window.click(controls::count_entry.x, controls::count_entry.y);
  app->window.press_key("Return");
  app->window.type_text(" ");
  // Input is handled in order: once the example table is out, so is whatever the keys did.
  app->window.click(controls::example_data.x, controls::example_data.y);
  ASSERT_TRUE(app->process.wait_for_stdout(e2e::selftest_report + synthetic_reports::example_table_5));
  EXPECT_EQ(count_of(app->process.stdout_text(), "selftest: ok"), 1) << app->process.stdout_text();
}

// Tab from the Count entry reaches the Interval entry and then "Sample now"; Shift+Tab
// goes back. What the entries hold shows in the run that "Sample now" starts.
TEST(KeyboardFocus, TabMovesTheFocusAndTheDigitsFollowIt) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch({.args = {},
                          .env = {{"HEATSTRIP_TEST_LABELS", "1"}},
                          .sysfs_fixture = project_fixture("sysfs/two_zones")});
  ASSERT_TRUE(app->has_window());
  e2e::AppWindow& window = app->window;
  window.click(controls::count_entry.x, controls::count_entry.y);
  clear_entry(window);
  window.type_text("3");
  window.type_text("\t");
  clear_entry(window);
  window.type_text("2");
  window.press_key("Tab");
  window.press_key("Return");
  EXPECT_TRUE(wait_for_progress(window, "sampling live: 1/3 samples, next in 2 s..."));

  window.press_key("shift+Tab");  // the Interval entry
  window.press_key("BackSpace");
  window.type_text("4");
  window.press_key("shift+Tab");  // the Count entry
  window.press_key("BackSpace");
  window.type_text("2");
  window.type_text("\t\t ");  // to "Sample now", then space
  EXPECT_TRUE(wait_for_progress(window, "sampling live: 1/2 samples, next in 4 s..."));
}

// Only the focused widget shows the focus, and none does while the window lacks it.
TEST(KeyboardFocus, OneRingAtATimeAndNoneWithoutTheWindowFocus) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch_without_sensors();
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(app->process.wait_for_stdout(no_sensor_report));
  e2e::AppWindow& window = app->window;
  // As a window manager gives a new window the focus.
  window.focus();
  window.move_to(1100, 900);
  const e2e::RgbImage plain = e2e::settled_capture(window);
  constexpr WidgetBox selftest_box = widget_box("selftest_button");
  constexpr WidgetBox count_box = widget_box("count_entry");

  window.click(controls::selftest.x, controls::selftest.y);
  ASSERT_TRUE(app->process.wait_for_stdout("selftest: ok"));
  e2e::RgbImage shown = e2e::settled_capture(window);
  EXPECT_NE(pixels_in(shown, selftest_box), pixels_in(plain, selftest_box)) << "no focus ring";

  window.click(controls::count_entry.x, controls::count_entry.y);
  shown = e2e::settled_capture(window);
  EXPECT_EQ(pixels_in(shown, selftest_box), pixels_in(plain, selftest_box))
      << "the button kept its ring";
  EXPECT_NE(pixels_in(shown, count_box), pixels_in(plain, count_box)) << "no ring, no caret";

  // Off the window: with the root focused, keys would still reach the window under
  // the pointer (and X tells it so with a FocusIn).
  window.move_to(1100, 900);
  window.focus_elsewhere();
  const e2e::RgbImage unfocused = e2e::settled_capture(window);
  EXPECT_EQ(pixels_in(unfocused, count_box), pixels_in(plain, count_box)) << "a ring or a caret";
  EXPECT_EQ(pixels_in(unfocused, selftest_box), pixels_in(plain, selftest_box));

  window.focus();
  EXPECT_EQ(pixels_in(e2e::settled_capture(window), count_box), pixels_in(shown, count_box));
}

// ---- The layout follows the window's size ----

TEST(Layout, AResizeLaysOutAgainAndBackAgainGivesTheSameFrame) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch_without_sensors();
  ASSERT_TRUE(app->has_window());
  ASSERT_TRUE(app->process.wait_for_stdout(no_sensor_report));
  e2e::AppWindow& window = app->window;
  window.move_to(1270, 1010);
  const e2e::RgbImage never_resized = e2e::settled_capture(window);

  window.resize(1200, 900);
  const e2e::RgbImage large = settled_capture_of_size(window, 1200, 900);
  // The buttons moved down with the list and kept their looks.
  struct Moved {
    const char* name;
    WidgetBox box, moved;
  };
  const Moved buttons[] = {
      {"sample_button", widget_box("sample_button"), widget_box_in("sample_button", 1200, 900)},
      {"selftest_button", widget_box("selftest_button"),
       widget_box_in("selftest_button", 1200, 900)},
  };
  for (const Moved& button : buttons) {
    EXPECT_EQ(button.moved.y, button.box.y + 220) << button.name;
    EXPECT_EQ(pixels_in(large, button.moved), pixels_in(never_resized, button.box)) << button.name;
  }
  // The same frame as a window that opened at that size.
  {
    auto opened_large = e2e::launch_without_sensors({"--geometry", "1200x900"});
    ASSERT_TRUE(opened_large->has_window());
    ASSERT_TRUE(opened_large->process.wait_for_stdout(no_sensor_report));
    EXPECT_EQ(e2e::difference(large, e2e::settled_capture(opened_large->window)), "");
  }

  window.resize(960, 680);
  EXPECT_EQ(e2e::difference(never_resized, settled_capture_of_size(window, 960, 680)), "");

  // Input follows the boxes: at 1200x900 "Run selftest" is 220 pixels lower.
  window.resize(1200, 900);
  settled_capture_of_size(window, 1200, 900);
  constexpr e2e::Point selftest = e2e::middle_of_in("selftest_button", 1200, 900);
  window.click(selftest.x, selftest.y);
  EXPECT_TRUE(app->process.wait_for_stdout("selftest: ok"));
}

// ---- What desktops read from the window ----

std::string host_name() {
  char name[HOST_NAME_MAX + 1] = {};
  gethostname(name, sizeof name - 1);
  return name;
}

TEST(DesktopProperties, ReadBackWithAPlainClient) {
  auto app = e2e::launch();
  ASSERT_TRUE(app->has_window());
  const e2e::AppWindow& window = app->window;

  e2e::WindowProperty wm_class = window.property("WM_CLASS");
  EXPECT_EQ(wm_class.type, "STRING");
  EXPECT_EQ(wm_class.text(), std::string("heatstrip\0Heatstrip\0", 20));

  e2e::WindowProperty machine = window.property("WM_CLIENT_MACHINE");
  EXPECT_EQ(machine.type, "STRING");
  EXPECT_EQ(machine.text(), host_name());
  e2e::WindowProperty pid = window.property("_NET_WM_PID");
  EXPECT_EQ(pid.type, "CARDINAL");
  EXPECT_EQ(pid.items, std::vector<long>{app->process.pid()});

  e2e::WindowProperty name = window.property("_NET_WM_NAME");
  EXPECT_EQ(name.type, "UTF8_STRING");
  EXPECT_EQ(name.text(), "heatstrip - util_corvid");

  // flags (InputHint | StateHint), input, initial_state (NormalState).
  e2e::WindowProperty hints = window.property("WM_HINTS");
  EXPECT_EQ(hints.type, "WM_HINTS");
  ASSERT_GE(hints.items.size(), 3u);
  EXPECT_EQ(hints.items[0] & 3, 3);
  EXPECT_EQ(hints.items[1], 1);
  EXPECT_EQ(hints.items[2], 1);

  EXPECT_EQ(window.wm_protocols(), (std::vector<std::string>{"WM_DELETE_WINDOW", "_NET_WM_PING"}));
  EXPECT_TRUE(app->window.ping()) << "no answer to _NET_WM_PING";
  EXPECT_TRUE(window.property("_NET_WM_STATE").empty());

  // Width, height and pixels for 16, 32 and 48: the packaged SVG's picture, a dark
  // rounded panel with transparent corners.
  e2e::WindowProperty icon = window.property("_NET_WM_ICON");
  EXPECT_EQ(icon.type, "CARDINAL");
  size_t at = 0;
  for (long size : {16, 32, 48}) {
    SCOPED_TRACE(size);
    ASSERT_GE(icon.items.size(), at + 2 + size * size);
    EXPECT_EQ(icon.items[at], size);
    EXPECT_EQ(icon.items[at + 1], size);
    const long* pixels = &icon.items[at + 2];
    auto alpha = [&](long x, long y) { return (pixels[y * size + x] >> 24) & 0xff; };
    EXPECT_EQ(alpha(0, 0), 0);
    EXPECT_EQ(alpha(size - 1, size - 1), 0);
    EXPECT_EQ(alpha(size / 2, size / 2), 0xff);
    at += 2 + size * size;
  }
  EXPECT_EQ(icon.items.size(), at);

  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
}

struct SizeHintCase {
  const char* name;
  std::vector<std::string> args;
  long flags;  // USSize 2, PPosition 4, PSize 8, PMinSize 16
  std::vector<long> box;
  std::vector<std::string> state;
};

void PrintTo(const SizeHintCase& c, std::ostream* out) { *out << c.name; }

class SizeHints : public testing::TestWithParam<SizeHintCase> {};

// The private server's screen is 1280x1024; with no window manager the window keeps the
// place and size it asked for.
TEST_P(SizeHints, TellThePlaceTheSizeWhoChoseItAndTheSmallestSize) {
  auto app = e2e::launch({.args = GetParam().args});
  ASSERT_TRUE(app->has_window());
  e2e::WindowProperty hints = app->window.property("WM_NORMAL_HINTS");
  EXPECT_EQ(hints.type, "WM_SIZE_HINTS");
  ASSERT_GE(hints.items.size(), 7u);
  EXPECT_EQ(hints.items[0], GetParam().flags);
  EXPECT_EQ(std::vector<long>(hints.items.begin() + 1, hints.items.begin() + 5), GetParam().box);
  EXPECT_EQ(hints.items[5], 200);
  EXPECT_EQ(hints.items[6], 150);
  EXPECT_EQ(app->window.atom_names("_NET_WM_STATE"), GetParam().state);
  e2e::WindowGeometry geometry = app->window.geometry();
  EXPECT_EQ((std::vector<long>{geometry.x, geometry.y, geometry.width, geometry.height}),
            GetParam().box);
}

INSTANTIATE_TEST_SUITE_P(
    Options, SizeHints,
    testing::Values(SizeHintCase{"default", {}, 4 | 8 | 16, {20, 20, 960, 680}, {}},
                    SizeHintCase{"geometry", {"--geometry", "640x480"}, 2 | 4 | 16,
                                 {20, 20, 640, 480}, {}},
                    SizeHintCase{"fullscreen", {"--fullscreen"}, 4 | 8 | 16, {0, 0, 1278, 1022},
                                 {"_NET_WM_STATE_FULLSCREEN"}},
                    SizeHintCase{"fullscreen_beats_geometry",
                                 {"--geometry", "640x480", "--fullscreen"}, 4 | 8 | 16,
                                 {0, 0, 1278, 1022}, {"_NET_WM_STATE_FULLSCREEN"}}),
    [](const testing::TestParamInfo<SizeHintCase>& info) { return info.param.name; });

}  // namespace
