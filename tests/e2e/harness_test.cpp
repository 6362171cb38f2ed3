/*
 * Runs the launcher on small system programs and, for painting, on the default program, and checks
 * what comes back: key and mouse events, fixture mounts, captured output, time-outs, early exits
 * and settled captures. Failures the launcher is meant to report are caught with
 * EXPECT_NONFATAL_FAILURE, so they count as the expected result.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/e2e/harness/e2e.h"
#include "tests/support/xvfb_server.h"

// The launcher's own promises, checked against ordinary programs, so that a fault in
// them is not mistaken for one of heatstrip's.
namespace {

using namespace std::chrono_literals;

TEST(Harness, DrivesAnXClientWithShiftedKeysAndClicksInWindowCoordinates) {
  if (!std::filesystem::exists("/usr/bin/xev")) GTEST_SKIP() << "xev (x11-utils) is not installed";
  auto app = e2e::launch({.args = {"-event", "keyboard", "-event", "button"},
                          .program = "/usr/bin/xev",
                          .window_title = "Event Tester"});
  ASSERT_TRUE(app->has_window());
  app->window.type_text("aZ!");
  // Z and the exclamation mark need Shift; without it the client would report the keysyms of z and
  // 1.
  EXPECT_TRUE(app->process.wait_for_stdout("keysym 0x5a, Z"));
  EXPECT_TRUE(app->process.wait_for_stdout("keysym 0x21, exclam"));
  app->window.press_key("ctrl+BackSpace");
  // State 0x4 is the X mask for Control, so the modifier was down when BackSpace arrived.
  EXPECT_TRUE(app->process.wait_for_stdout("state 0x4, keycode 22 (keysym 0xff08, BackSpace)"));
  app->window.click(30, 40, 3);
  e2e::Point origin = app->window.origin_on_root();
  // The client prints both coordinate pairs. With the window's origin at (100, 50), this click has
  // to show as (30,40), root:(130,90).
  std::string where = "(30,40), root:(" + std::to_string(origin.x + 30) + "," +
                      std::to_string(origin.y + 40) + ")";
  EXPECT_TRUE(app->process.wait_for_stdout(where));
  EXPECT_TRUE(app->process.wait_for_stdout("button 3"));
}

TEST(Harness, ShowsTheProgramAFixtureAsSysClassAndNobodyElse) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir fixture;
  std::filesystem::create_directories(fixture.file("class/thermal/thermal_zone0"));
  std::filesystem::create_directories(fixture.file("class/heatstrip_marker"));
  std::ofstream(fixture.file("class/thermal/thermal_zone0/temp")) << "42000\n";
  auto app = e2e::launch({.args = {"/sys/class/thermal/thermal_zone0/temp"},
                          .sysfs_fixture = fixture.path(),
                          .wait_for_window = false,
                          .program = "/bin/cat"});
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stdout_text(), "42000\n");
  // The marker directory exists in the fixture alone. Seeing it from the test process would mean
  // that the mount had leaked out of the child's namespace.
  EXPECT_FALSE(std::filesystem::exists("/sys/class/heatstrip_marker"));
}

TEST(Harness, KeepsReadingWhileTheProgramWritesMoreThanAPipeHolds) {
  // 300000 bytes exceed the 64 KiB a Linux pipe holds by default, so the child would block before
  // its last echo if nobody drained standard output.
  auto app = e2e::launch({.args = {"-c", "head -c 300000 /dev/zero | tr '\\0' x; echo done >&2"},
                          .wait_for_window = false,
                          .program = "/bin/sh"});
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stdout_text(), std::string(300000, 'x'));
  EXPECT_EQ(app->process.stderr_text(), "done\n");
}

TEST(Harness, KillsAHungProgramAndFailsWithItsOutput) {
  e2e::ExitStatus status;
  // exec replaces the shell with sleep, so killing the child leaves no grandchild behind that
  // keeps the pipes open.
  auto app = e2e::launch({.args = {"-c", "echo still here; exec sleep 30"},
                          .wait_for_window = false,
                          .program = "/bin/sh"});
  ASSERT_TRUE(app->process.wait_for_stdout("still here"));
  // The second argument must occur in the failure message, which proves that the output printed
  // before the hang is part of it.
  EXPECT_NONFATAL_FAILURE(status = app->process.wait_for_exit(100ms), "still here");
  EXPECT_EQ(status.kind, e2e::ExitStatus::Kind::timed_out);
  EXPECT_FALSE(app->process.running());
}

TEST(Harness, NoticesAProgramThatEndsBeforeMappingItsWindow) {
  std::unique_ptr<e2e::RunningApp> app;
  // The pointer is declared outside the macro so that the returned object can still be examined
  // afterwards.
  EXPECT_NONFATAL_FAILURE(app = e2e::launch({.args = {"-c", "echo bye >&2; exit 3"},
                                             .program = "/bin/sh"}),
                          "ended (exit status 3) before mapping");
  EXPECT_FALSE(app->has_window());
}

// Between the map and the first frame the window shows only its background, for as long
// as the first paint takes (the rounded look is the slowest, above all under a sanitizer):
// a settled capture taken at once is already the frame that stays.
TEST(Harness, SettledCaptureRightAfterTheMapIsThePaintedFrame) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch(
      {.args = {"--theme", "nord"}, .sysfs_fixture = project_fixture("sysfs/empty")});
  ASSERT_TRUE(app->has_window());
  const e2e::RgbImage first = e2e::settled_capture(app->window);
  // The message shows that the program has finished looking for sensors; the pause after it gives
  // a late repaint time to show up as a difference.
  ASSERT_TRUE(app->process.wait_for_stdout("no temperature sensor found"));
  std::this_thread::sleep_for(500ms);
  EXPECT_EQ(e2e::difference(first, e2e::settled_capture(app->window)), "");
}

TEST(Harness, ServerWithoutFontsLoadsNoFont) {
  for (XvfbServer* server : {&XvfbServer::shared(), &XvfbServer::shared_without_fonts()}) {
    Display* display = server->open_display();
    ASSERT_NE(display, nullptr);
    // Both servers get the same two font names, and the expectation flips with the server. The
    // shared server has to find them, or a null on the other would prove nothing.
    bool with_fonts = server == &XvfbServer::shared();
    for (const char* name : {"-misc-fixed-medium-r-normal--13-*", "fixed"}) {
      XFontStruct* font = XLoadQueryFont(display, name);
      EXPECT_EQ(font != nullptr, with_fonts) << name << " on " << server->display_name();
      if (font) XFreeFont(display, font);
    }
    XCloseDisplay(display);
  }
}

}  // namespace
