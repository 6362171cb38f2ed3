/*
 * Starts the real program on a prepared sysfs tree and checks its console output, its window and
 * its exit as an outside user would see them. The startup cases compare the whole output of the
 * first run, then click the self-test button to show that the window still answers before it is
 * closed. The motion cases rewrite a sensor file on a timetable while the pointer keeps moving, so
 * the values in the final table tell when each reading was taken.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/harness/e2e.h"
#include "tests/e2e/harness/monitor_controls.h"
#include "tests/support/sysfs_tree.h"
#include "tests/support/console_texts.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr e2e::Point selftest_button = e2e::monitor_controls::selftest;
constexpr const auto& graph_spots = e2e::monitor_controls::graph_spots;

const std::string selftest_ok_line = "selftest: ok (4 mock zones x 5 samples)\n";
using console_texts::table_header;
using console_texts::no_sensor_report;

double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

struct StartupCase {
  // Becomes the last part of the test's name, so it must be unique in the suite and hold only
  // letters, digits and underscores.
  const char* name;
  const char* fixture;
  std::string expected_stdout;  // all of it once the first run has ended
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type; without it a failure prints the raw bytes of the case.
void PrintTo(const StartupCase& c, std::ostream* out) { *out << c.name; }

class StartupRun : public testing::TestWithParam<StartupCase> {};

TEST_P(StartupRun, ReportsOnTheConsoleAndKeepsAnsweringUntilClosed) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  const StartupCase& c = GetParam();
  auto app = e2e::launch({.args = {}, .sysfs_fixture = project_fixture(c.fixture)});
  ASSERT_TRUE(app->has_window());
  // The search starts at size - 2 to pass over the final newline: for "a\nb\n" it finds index 1
  // and yields "b\n". With a single line, npos + 1 wraps to 0 and the whole text is taken. The
  // text needs at least two characters.
  std::string last_line = c.expected_stdout.substr(
      c.expected_stdout.rfind('\n', c.expected_stdout.size() - 2) + 1);
  // Once the last line is there, the rest is too, so the exact comparison can't catch a
  // half-printed table. It comes before the click, which adds a line of its own.
  ASSERT_TRUE(app->process.wait_for_stdout(last_line));
  EXPECT_EQ(app->process.stdout_text(), c.expected_stdout);

  app->window.click(selftest_button.x, selftest_button.y);
  EXPECT_TRUE(app->process.wait_for_stdout(selftest_ok_line));
  EXPECT_TRUE(app->window.viewable());
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  EXPECT_EQ(app->process.stderr_text(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, StartupRun,
    testing::Values(
        StartupCase{"two_zones", "sysfs/two_zones",
                    table_header +
                        "x86_pkg_temp           40.0C   40.0C   40.0C  ▅▅▅▅▅\n"
                        "Composite              60.0C   60.0C   60.0C  ▅▅▅▅▅\n"
                        "2 zone(s) sampled 5 time(s)\n"},
        // Thermal zones first; hardware-monitor inputs named by their labels.
        StartupCase{"gallery", "sysfs/gallery", console_texts::gallery_table_5},
        StartupCase{"no_sensor", "sysfs/empty", no_sensor_report}),
    [](const testing::TestParamInfo<StartupCase>& info) { return info.param.name; });

struct MotionCase {
  const char* name;
  std::vector<std::string> args;
};

void PrintTo(const MotionCase& c, std::ostream* out) { *out << c.name; }

class ReadingsUnderPointerMotion : public testing::TestWithParam<MotionCase> {};

// The first zone's reading changes half-way between due times: 40 before the start, then
// 41, 42, 43, 44 at 0.5, 1.5, 2.5 and 3.5 s. A run on the one-second grid therefore
// records 40..44; a reading held back by the moving pointer records a later value.
TEST_P(ReadingsUnderPointerMotion, StayOnTheOneSecondGrid) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SysfsTree fixture(project_fixture("sysfs/two_zones"));
  const std::string sensor = "class/thermal/thermal_zone0/temp";
  // The file holds thousandths of a degree, so this is 40.0C. It is written before the launch so
  // that the first reading can't see the fixture's own value.
  fixture.write(sensor, "40000\n");
  auto app = e2e::launch({.args = GetParam().args, .sysfs_fixture = fixture.root()});
  ASSERT_TRUE(app->has_window());
  Clock::time_point start = Clock::now();

  const std::string summary = "2 zone(s) sampled 5 time(s)\n";
  int next_value = 41;
  size_t spot = 0;
  // Stays negative if the summary never appears, which the first assertion after the loop reports.
  double table_at = -1;
  while (seconds_since(start) < 8) {
    double now = seconds_since(start);
    // For 41 the due time is 41 - 40 - 0.5 = 0.5 s, for 44 it is 3.5 s; after that next_value is
    // 45 and the file is left alone.
    if (next_value <= 44 && now >= next_value - 40 - 0.5) {
      fixture.write(sensor, std::to_string(next_value++ * 1000) + "\n");
    }
    if (app->process.stdout_text().find(summary) != std::string::npos) {
      table_at = now;
      break;
    }
    // A few hundred positions a second, as a fast mouse gives.
    e2e::Point to = graph_spots[spot++ % std::size(graph_spots)];
    app->window.move_to(to.x, to.y);
    std::this_thread::sleep_for(2ms);
  }

  ASSERT_GE(table_at, 0) << "no table within 8 s";
  // The value 44 isn't in the file before 3.5 s, and the fifth reading is due at about 4 s.
  EXPECT_GE(table_at, 3.5) << "the last reading came early";
  EXPECT_LE(table_at, 6.0) << "the readings fell behind";
  EXPECT_EQ(app->process.stdout_text(),
            table_header +
                "x86_pkg_temp           44.0C   40.0C   44.0C  ▁▃▅▆█\n"
                "Composite              60.0C   60.0C   60.0C  ▅▅▅▅▅\n" + summary);
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ReadingsUnderPointerMotion,
    testing::Values(MotionCase{"plain", {}},
                    // Rounded, shaded drawing makes every repaint dearer.
                    MotionCase{"nord_rounded", {"--theme", "nord"}}),
    [](const testing::TestParamInfo<MotionCase>& info) { return info.param.name; });

}  // namespace
