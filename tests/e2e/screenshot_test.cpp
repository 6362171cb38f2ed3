#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <png.h>
#include <signal.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/csv_log.h"
#include "tests/e2e/harness/e2e.h"
#include "tests/e2e/harness/log_checks.h"
#include "tests/support/xvfb_server.h"

// The program photographing its own window: the file it writes, read back with libpng and
// compared with what another client sees, and the ways the capture can fail.
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

struct DecodedPng {
  std::string problem;  // empty when it decoded
  bool stored_as_rgb8 = false;
  e2e::RgbImage image;
};

DecodedPng decode_png(const std::string& path) {
  DecodedPng decoded;
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    decoded.problem = png.message;
    return decoded;
  }
  decoded.stored_as_rgb8 = png.format == PNG_FORMAT_RGB;
  png.format = PNG_FORMAT_RGB;
  decoded.image.width = static_cast<int>(png.width);
  decoded.image.height = static_cast<int>(png.height);
  decoded.image.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, decoded.image.rgb.data(), 0, nullptr)) {
    decoded.problem = png.message;
    decoded.image = {};
  }
  png_image_free(&png);
  return decoded;
}

::testing::AssertionResult same_pixels(const e2e::RgbImage& expected, const e2e::RgbImage& got) {
  if (expected.width != got.width || expected.height != got.height)
    return ::testing::AssertionFailure() << "size " << got.width << "x" << got.height
                                         << ", expected " << expected.width << "x"
                                         << expected.height;
  long differing = 0;
  std::optional<e2e::Point> first;
  for (int y = 0; y < got.height; ++y) {
    for (int x = 0; x < got.width; ++x) {
      if (got.at(x, y) == expected.at(x, y)) continue;
      ++differing;
      if (!first) first = e2e::Point{x, y};
    }
  }
  if (differing == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << differing << " pixel(s) differ; the first at " << *first << " is "
         << e2e::rgb_text(got.at(first->x, first->y)) << ", seen as "
         << e2e::rgb_text(expected.at(first->x, first->y));
}

// ---- A written screenshot ----

struct ConfirmationCase {
  const char* name;
  std::vector<std::string> extra_args;
  std::string stderr_text;
};

void PrintTo(const ConfirmationCase& c, std::ostream* out) { *out << c.name; }

class WrittenScreenshot : public testing::TestWithParam<ConfirmationCase> {};

TEST_P(WrittenScreenshot, EndsTheRunAfterTheSettleWithAPngOfTheWindowsSize) {
  const ConfirmationCase& c = GetParam();
  ScratchDir scratch;
  std::vector<std::string> args = {"--screenshot", "out.png"};
  args.insert(args.end(), c.extra_args.begin(), c.extra_args.end());
  Clock::time_point launched = Clock::now();
  auto app = e2e::launch({.args = args, .working_dir = scratch.path()});
  ASSERT_TRUE(app->has_window());
  e2e::WindowGeometry geometry = app->window.geometry();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_GE(std::chrono::duration<double>(Clock::now() - launched).count(), 2.0);
  EXPECT_EQ(app->process.stderr_text(), c.stderr_text);

  DecodedPng png = decode_png(scratch.file("out.png"));
  ASSERT_EQ(png.problem, "");
  EXPECT_TRUE(png.stored_as_rgb8);
  EXPECT_EQ(png.image.width, geometry.width);
  EXPECT_EQ(png.image.height, geometry.height);
}

INSTANTIATE_TEST_SUITE_P(
    Verbosity, WrittenScreenshot,
    testing::Values(ConfirmationCase{"confirmed", {}, "screenshot written to out.png\n"},
                    ConfirmationCase{"quiet", {"--quiet"}, ""}),
    [](const testing::TestParamInfo<ConfirmationCase>& info) { return info.param.name; });

struct LookCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const LookCase& c, std::ostream* out) { *out << c.name; }

class ScreenshotPixels : public testing::TestWithParam<LookCase> {};

// Without sensors nothing in the window changes once it is painted, so the picture another
// client takes shortly before the program's own capture must be identical to the file.
TEST_P(ScreenshotPixels, AreThoseAnotherClientSeesInTheStaticWindow) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir scratch;
  std::string shot = scratch.file("out.png");
  std::vector<std::string> args = GetParam().args;
  args.insert(args.end(), {"--screenshot", shot});
  auto app =
      e2e::launch({.args = args, .sysfs_fixture = project_fixture("sysfs/empty")});
  ASSERT_TRUE(app->has_window());
  // The program grabs at 2 s after its start plus a 300 ms pause.
  std::this_thread::sleep_for(1500ms);
  e2e::RgbImage seen = app->window.capture();
  ASSERT_FALSE(seen.empty());
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));

  DecodedPng png = decode_png(shot);
  ASSERT_EQ(png.problem, "");
  EXPECT_TRUE(same_pixels(seen, png.image));
}

// nord's background differs in every channel, so swapped channels show; an odd width
// shows a wrong row stride.
INSTANTIATE_TEST_SUITE_P(
    Looks, ScreenshotPixels,
    testing::Values(LookCase{"default_look", {}},
                    LookCase{"nord_theme_odd_size", {"--theme", "nord", "--geometry", "333x201"}}),
    [](const testing::TestParamInfo<LookCase>& info) { return info.param.name; });

TEST(Screenshot, WithLoggingFollowsTwoRowsWithTheShutdownRow) {
  ScratchDir scratch;
  std::string log = scratch.file("run.csv");
  std::string shot = scratch.file("out.png");
  auto app =
      e2e::launch({.args = {"--screenshot", shot, "--logging", log, "--interval", "1"}});
  ASSERT_TRUE(app->has_window());
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stderr_text(), "screenshot written to " + shot + "\n");
  EXPECT_EQ(decode_png(shot).problem, "");

  // Rows at about 0 s and 1 s; the capture at 2 s comes before a third.
  std::vector<std::string> lines = e2e::log_lines(log);
  ASSERT_EQ(lines.size(), 4u) << read_whole_file(log);
  EXPECT_EQ(e2e::parse_log_row(lines[1]).event, "sample");
  EXPECT_EQ(e2e::parse_log_row(lines[2]).event, "sample");
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(lines));
  std::optional<std::time_t> first =
      e2e::parse_log_timestamp(e2e::parse_log_row(lines[1]).timestamp);
  std::optional<std::time_t> second =
      e2e::parse_log_timestamp(e2e::parse_log_row(lines[2]).timestamp);
  ASSERT_TRUE(first && second);
  EXPECT_GE(*second - *first, 1);
  EXPECT_LE(*second - *first, 2);
}

// ---- A screenshot that is not taken or fails ----

TEST(Screenshot, SigintWhileSettlingEndsTheRunWithoutAFile) {
  ScratchDir scratch;
  std::string shot = scratch.file("out.png");
  auto app = e2e::launch({.args = {"--screenshot", shot}});
  ASSERT_TRUE(app->has_window());
  std::this_thread::sleep_for(500ms);
  app->process.send_signal(SIGINT);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_FALSE(std::filesystem::exists(shot));
  EXPECT_EQ(app->process.stderr_text(), "");
}

struct FailureCase {
  const char* name;
  std::vector<std::string> args;  // "@" stands for the scratch directory
  std::string message;
  long max_file_size = 0;
  bool without_privileges = false;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

std::string in_scratch(std::string text, const ScratchDir& scratch) {
  if (std::size_t at = text.find('@'); at != std::string::npos) text.replace(at, 1, scratch.path());
  return text;
}

bool is_link(const std::string& path) {
  return std::filesystem::is_symlink(std::filesystem::symlink_status(path));
}

class FailedScreenshot : public testing::TestWithParam<FailureCase> {};

// Every failure names its reason, and whatever the paths held is as it was: no partial or
// temporary file, and a link still leads to its file, which keeps its bytes.
TEST_P(FailedScreenshot, ExitsWithOneAfterTheShutdownRowAndNeverClaimsSuccess) {
  const FailureCase& c = GetParam();
  ScratchDir scratch;
  const std::string plain = scratch.file("plain");
  std::ofstream(plain) << "a plain file\n";
  chmod(plain.c_str(), 0444);
  std::filesystem::create_directory(scratch.file("folder"));
  std::filesystem::create_directory(scratch.file("locked"));
  chmod(scratch.file("locked").c_str(), 0555);
  std::filesystem::create_symlink("plain", scratch.file("link.png"));
  std::filesystem::create_symlink("missing/shot.png", scratch.file("dangling.png"));
  std::string log = scratch.file("run.csv");
  std::vector<std::string> args = {"--logging", log};
  for (const std::string& arg : c.args) args.push_back(in_scratch(arg, scratch));
  auto app = e2e::launch({.args = args,
                          .max_file_size = c.max_file_size,
                          .without_privileges = c.without_privileges});
  ASSERT_TRUE(app->has_window());
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(1));

  EXPECT_EQ(app->process.stderr_text(), in_scratch(c.message, scratch) + "\n");
  EXPECT_EQ(app->process.stderr_text().find("X Error"), std::string::npos);
  EXPECT_EQ(names_in(scratch.path()), (std::vector<std::string>{"dangling.png", "folder",
                                                                "link.png", "locked", "plain",
                                                                "run.csv"}));
  EXPECT_EQ(names_in(scratch.file("folder")), std::vector<std::string>{});
  EXPECT_EQ(names_in(scratch.file("locked")), std::vector<std::string>{});
  EXPECT_TRUE(read_whole_file(plain) == "a plain file\n") << "the plain file was changed";
  EXPECT_TRUE(is_link(scratch.file("link.png")));
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(e2e::log_lines(log)));
}

// The default window's PNG takes about 2 MB, far past the last case's size limit.
INSTANTIATE_TEST_SUITE_P(
    Failures, FailedScreenshot,
    testing::Values(
        FailureCase{"device_that_is_full", {"--screenshot", "/dev/full"},
                    "error: cannot write screenshot /dev/full: No space left on device"},
        FailureCase{"path_under_a_plain_file", {"--screenshot", "@/plain/x.png"},
                    "error: cannot write screenshot @/plain/x.png: Not a directory"},
        FailureCase{"a_directory", {"--screenshot", "@/folder"},
                    "error: cannot write screenshot @/folder: Is a directory"},
        FailureCase{"dangling_link_into_a_missing_directory", {"--screenshot", "@/dangling.png"},
                    "error: cannot write screenshot @/dangling.png: No such file or directory"},
        // Replacing it would only need the directory's permission.
        FailureCase{"read_only_file", {"--screenshot", "@/plain"},
                    "error: cannot write screenshot @/plain: Permission denied", 0, true},
        FailureCase{"directory_that_cannot_be_created", {"--screenshot", "@/locked/sub/x.png"},
                    "error: cannot write screenshot @/locked/sub/x.png: Permission denied", 0,
                    true},
        // Written beside the file the link leads to, so the file survives the failure.
        FailureCase{"link_to_a_file_with_no_room_for_the_picture", {"--screenshot", "@/link.png"},
                    "error: cannot write screenshot @/link.png: File too large", 64 * 1024}),
    [](const testing::TestParamInfo<FailureCase>& info) { return info.param.name; });

// ---- The frame the program drew, whatever happens to its window on the screen ----

// What another client does to the program's window before the capture. No window manager
// runs, so nothing repaints or moves it back.
struct Disturbance {
  const char* name;
  void (*apply)(const e2e::AppWindow& window);
};

void PrintTo(const Disturbance& c, std::ostream* out) { *out << c.name; }

// A magenta override-redirect window over the chart; without a compositor the screen
// under it shows only the cover.
void cover_the_chart(const e2e::AppWindow& window) {
  Display* display = window.display();
  e2e::Point origin = window.origin_on_root();
  XSetWindowAttributes attributes{};
  attributes.override_redirect = True;
  attributes.background_pixel = 0xFF00FF;
  Window cover = XCreateWindow(display, DefaultRootWindow(display), origin.x + 20, origin.y + 100,
                               920, 175, 0, CopyFromParent, InputOutput, CopyFromParent,
                               CWOverrideRedirect | CWBackPixel, &attributes);
  XMapRaised(display, cover);
  XSync(display, False);
}

void unmap_it(const e2e::AppWindow& window) {
  XUnmapWindow(window.display(), window.id());
  XSync(window.display(), False);
}

void move_it_partly_off_the_screen(const e2e::AppWindow& window) {
  XMoveWindow(window.display(), window.id(), -300, -200);
  XSync(window.display(), False);
}

class ScreenshotOfTheFrame : public testing::TestWithParam<Disturbance> {};

// Without sensors nothing in the window changes once it is painted, so the picture another
// client takes of the window while nothing covers it must be the file, pixel for pixel.
TEST_P(ScreenshotOfTheFrame, IsWhatTheProgramDrewWhateverHappensToTheWindow) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ScratchDir scratch;
  std::string shot = scratch.file("out.png");
  std::string log = scratch.file("run.csv");
  auto app = e2e::launch({.args = {"--screenshot", shot, "--logging", log, "--interval", "10"},
                          .sysfs_fixture = project_fixture("sysfs/empty")});
  ASSERT_TRUE(app->has_window());
  // The program captures 2 s after its start.
  std::this_thread::sleep_for(1000ms);
  e2e::RgbImage seen = app->window.capture();
  ASSERT_FALSE(seen.empty());
  GetParam().apply(app->window);
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stderr_text(), "screenshot written to " + shot + "\n");

  DecodedPng png = decode_png(shot);
  ASSERT_EQ(png.problem, "");
  EXPECT_TRUE(same_pixels(seen, png.image));
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(e2e::log_lines(log)));
}

INSTANTIATE_TEST_SUITE_P(
    OtherClients, ScreenshotOfTheFrame,
    testing::Values(Disturbance{"covered_by_another_window", cover_the_chart},
                    Disturbance{"unmapped", unmap_it},
                    Disturbance{"moved_partly_off_the_screen", move_it_partly_off_the_screen}),
    [](const testing::TestParamInfo<Disturbance>& info) { return info.param.name; });

// The private server's screen is 1280x1024: no picture of the screen holds this window.
TEST(Screenshot, OfAWindowLargerThanTheScreenHoldsTheWholeWindow) {
  ScratchDir scratch;
  std::string shot = scratch.file("out.png");
  std::string log = scratch.file("run.csv");
  auto app = e2e::launch({.args = {"--geometry", "1400x1100", "--screenshot", shot, "--logging",
                                   log, "--interval", "10"}});
  ASSERT_TRUE(app->has_window());
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stderr_text(), "screenshot written to " + shot + "\n");

  DecodedPng png = decode_png(shot);
  ASSERT_EQ(png.problem, "");
  EXPECT_EQ(png.image.width, 1400);
  EXPECT_EQ(png.image.height, 1100);
  // Beyond the screen's edge the window's white background was drawn too.
  EXPECT_EQ(e2e::rgb_text(png.image.at(1390, 1090)), "#ffffff");
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(e2e::log_lines(log)));
}

// The window closed `offset` after it mapped, on a server of its own. True when the run
// ended with the screenshot written.
bool close_during_the_settle(std::chrono::milliseconds offset, const XvfbServer& server) {
  SCOPED_TRACE("window closed " + std::to_string(offset.count()) + " ms after it mapped");
  const std::string written = "screenshot written to out.png\n";
  ScratchDir scratch;
  auto app = e2e::launch(
      {.args = {"--screenshot", "out.png", "--logging", "run.csv", "--interval", "0.1"},
       .working_dir = scratch.path(),
       .server = &server});
  if (!app->has_window()) {
    ADD_FAILURE() << "no window";
    return false;
  }
  std::this_thread::sleep_until(Clock::now() + offset);
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));

  std::string error = app->process.stderr_text();
  std::vector<std::string> names = names_in(scratch.path());
  bool with_file = error == written;
  if (with_file) {
    EXPECT_EQ(names, (std::vector<std::string>{"out.png", "run.csv"}));
    DecodedPng png = decode_png(scratch.file("out.png"));
    EXPECT_EQ(png.problem, "");
    EXPECT_EQ(png.image.width, 960);
    EXPECT_EQ(png.image.height, 680);
  } else {
    EXPECT_EQ(error, "");
    EXPECT_EQ(names, std::vector<std::string>{"run.csv"});
  }
  std::vector<std::string> lines = e2e::log_lines(scratch.file("run.csv"));
  EXPECT_TRUE(e2e::is_well_formed_log(lines));
  EXPECT_TRUE(e2e::ends_with_one_shutdown_row(lines));
  return with_file;
}

// The window closed at any moment around the capture: before it the run ends without a
// file, once the capture has begun it ends after the file is whole; never a partial or
// temporary file, never a closed display used, always status 0 and one shutdown row.
// The dangerous moments are a few milliseconds wide, so the offsets are close together
// where the capture happens (about 2 s after the start, a little less after the map);
// runs go side by side, each on its own server, and their jitter samples the rest.
TEST(Screenshot, ClosingTheWindowAroundTheCaptureEndsTheRunCleanly) {
  std::vector<int> offsets_ms = {1500, 1700, 1800};
  for (int ms = 1860; ms <= 2060; ms += 4) offsets_ms.push_back(ms);
  offsets_ms.insert(offsets_ms.end(), {2200, 2500});
  constexpr std::size_t side_by_side = 10;

  std::atomic<int> with_file = 0, without_file = 0;
  for (std::size_t first = 0; first < offsets_ms.size() && !HasFailure(); first += side_by_side) {
    std::vector<std::thread> runs;
    for (std::size_t i = first; i < std::min(first + side_by_side, offsets_ms.size()); ++i) {
      runs.emplace_back([&, offset = std::chrono::milliseconds(offsets_ms[i])] {
        std::unique_ptr<XvfbServer> server = XvfbServer::start_unshared();
        if (!server) return;
        ++(close_during_the_settle(offset, *server) ? with_file : without_file);
      });
    }
    for (std::thread& run : runs) run.join();
  }
  // The offsets reach on both sides of the capture.
  EXPECT_GT(with_file.load(), 0);
  EXPECT_GT(without_file.load(), 0);
}

}  // namespace
