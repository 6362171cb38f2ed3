#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/harness/e2e.h"
#include "tests/e2e/harness/monitor_controls.h"
#include "tests/support/sysfs_tree.h"

// The zone list with more sensors than its nine rows show: with --distinct the wheel and
// the keys scroll it, and the rows it shows are those they scrolled to; the default window
// keeps the list that only follows its selection.
namespace {

namespace controls = e2e::monitor_controls;

// The list's rows on screen: 18 px from y = 307, the selection fill visible at x = 930,
// right of every cell text and left of the position mark at x = 935..937.
constexpr int rows_top = 285 + 20 + 2, row_pitch = 18, rows_shown = 9;
constexpr int fill_x = 930, mark_x = 936;
constexpr std::uint32_t selection = 0xb4cdf0;  // the list's own colours without a theme
constexpr std::uint32_t mark = 0x8c8c8c;
constexpr e2e::Point over_the_list{600, 400};

int row_middle(int shown_row) { return rows_top + row_pitch * shown_row + row_pitch / 2; }

// What screen row k shows left of the mark, without the line above it that the row
// before draws.
std::vector<std::uint32_t> shown_row(const e2e::RgbImage& image, int k) {
  std::vector<std::uint32_t> pixels;
  for (int y = rows_top + row_pitch * k + 1; y < rows_top + row_pitch * (k + 1); ++y)
    for (int x = 22; x <= fill_x; ++x) pixels.push_back(image.at(x, y));
  return pixels;
}

std::set<int> selected_rows(const e2e::RgbImage& image) {
  std::set<int> rows;
  for (int k = 0; k < rows_shown; ++k)
    if (image.at(fill_x, row_middle(k)) == selection) rows.insert(k);
  return rows;
}

// Screen rows from..from+count of `a` against those from `b_from` on of `b`.
void expect_rows_equal(const e2e::RgbImage& a, int from, const e2e::RgbImage& b, int b_from,
                       int count, const std::string& what) {
  for (int k = 0; k < count; ++k)
    EXPECT_EQ(shown_row(a, from + k), shown_row(b, b_from + k))
        << what << ": screen row " << from + k << " against " << b_from + k;
}

class ThirtyTwoSensors : public testing::Test {
 protected:
  // 32 thermal zones, zone_0 .. zone_31, each reading its own value; one reading, then
  // stopped, so that only scrolling changes the window.
  void start(std::vector<std::string> args) {
    add_sensors(tree, {.thermal_zones = 32});
    app = e2e::launch({.args = std::move(args), .sysfs_fixture = tree.root()});
    ASSERT_TRUE(app->has_window());
    e2e::set_entry_text(app->window, controls::interval_entry, "60");
    app->window.click(controls::sample_now.x, controls::sample_now.y);
    app->window.click(controls::stop.x, controls::stop.y);
    ASSERT_TRUE(app->process.wait_for_stdout("heatstrip: stopped after 1 of 5 samples\n"));
  }
  void TearDown() override {
    if (!app || !app->has_window()) return;
    app->window.send_delete_request();
    EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  }

  e2e::RgbImage after_wheel(int button, int notches) {
    app->window.move_to(over_the_list.x, over_the_list.y);
    for (int i = 0; i < notches; ++i) {
      app->window.press_button(button);
      app->window.release_button(button);
    }
    return e2e::settled_capture(app->window);
  }
  e2e::RgbImage after_key(const std::string& key) {
    app->window.press_key(key);
    return e2e::settled_capture(app->window);
  }

  SysfsTree tree;
  std::unique_ptr<e2e::RunningApp> app;
};

TEST_F(ThirtyTwoSensors, WithDistinctTheWheelAndTheKeysShowTheRowsTheyScrollTo) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ASSERT_NO_FATAL_FAILURE(start({"--distinct"}));
  const e2e::RgbImage top = e2e::settled_capture(app->window);
  EXPECT_EQ(selected_rows(top), std::set<int>{0});
  EXPECT_EQ(e2e::rgb_text(top.at(mark_x, rows_top + 1)), e2e::rgb_text(mark)) << "the mark at the top";
  EXPECT_NE(top.at(mark_x, rows_top + rows_shown * row_pitch - 3), mark);

  // A notch scrolls three rows and leaves the selection behind.
  const e2e::RgbImage from_3 = after_wheel(5, 1);
  expect_rows_equal(from_3, 0, top, 3, 6, "a notch down");
  EXPECT_NE(shown_row(from_3, 0), shown_row(top, 0));
  EXPECT_EQ(selected_rows(from_3), std::set<int>{});

  // Six more, three rows each, reach row 21; the next stops at 23, whose page ends with
  // the last sensor.
  e2e::RgbImage from_21 = from_3;
  for (int first = 6; first <= 21; first += 3) {
    e2e::RgbImage next = after_wheel(5, 1);
    expect_rows_equal(next, 0, from_21, 3, 6, "a notch down to row " + std::to_string(first));
    from_21 = std::move(next);
  }
  const e2e::RgbImage from_23 = after_wheel(5, 1);
  expect_rows_equal(from_23, 0, from_21, 2, 7, "the notch to the last page");
  EXPECT_EQ(e2e::rgb_text(from_23.at(mark_x, rows_top + rows_shown * row_pitch - 3)), e2e::rgb_text(mark))
      << "the mark at the bottom";
  EXPECT_EQ(e2e::difference(after_wheel(5, 1), from_23), "") << "no row past the last";

  // A new run's first reading refills the list where it was scrolled to.
  app->window.click(controls::sample_now.x, controls::sample_now.y);
  expect_rows_equal(e2e::settled_capture(app->window), 0, from_23, 0, rows_shown, "a new reading");
  app->window.click(controls::stop.x, controls::stop.y);

  // The last sensor, clicked, takes the keyboard; Home, Page Down and End move from there.
  app->window.click(over_the_list.x, row_middle(8));
  const e2e::RgbImage last_selected = e2e::settled_capture(app->window);
  EXPECT_EQ(selected_rows(last_selected), std::set<int>{8});
  expect_rows_equal(last_selected, 0, from_23, 0, 8, "clicking the last row");

  const e2e::RgbImage home = after_key("Home");
  expect_rows_equal(home, 0, top, 0, rows_shown, "Home");
  const e2e::RgbImage paged = after_key("Next");
  EXPECT_EQ(selected_rows(paged), std::set<int>{0}) << "row 9 at the top of the page";
  expect_rows_equal(paged, 1, from_3, 7, 2, "Page Down");
  const e2e::RgbImage back = after_key("Prior");
  expect_rows_equal(back, 0, home, 0, rows_shown, "Page Up");
  const e2e::RgbImage end = after_key("End");
  expect_rows_equal(end, 0, last_selected, 0, rows_shown, "End");

  // Up from the first row shown scrolls by one row.
  for (int k = 0; k < 8; ++k) app->window.press_key("Up");
  const e2e::RgbImage up = after_key("Up");
  EXPECT_EQ(selected_rows(up), std::set<int>{0});
  expect_rows_equal(up, 1, from_21, 2, 7, "Up to row 22");
}

TEST_F(ThirtyTwoSensors, WithoutDistinctTheListOnlyFollowsItsSelection) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  ASSERT_NO_FATAL_FAILURE(start({}));
  const e2e::RgbImage before = e2e::settled_capture(app->window);
  EXPECT_NE(before.at(mark_x, rows_top + 1), mark) << "no mark";
  EXPECT_EQ(e2e::difference(after_wheel(5, 2), before), "") << "the wheel does not scroll it";
  app->window.click(over_the_list.x, row_middle(2));
  const e2e::RgbImage clicked = e2e::settled_capture(app->window);
  EXPECT_EQ(selected_rows(clicked), std::set<int>{2});
  for (const char* key : {"Next", "End", "Home", "Prior"})
    EXPECT_EQ(e2e::difference(after_key(key), clicked), "") << key << " is not the list's";
  const e2e::RgbImage down = after_key("Down");
  EXPECT_EQ(selected_rows(down), std::set<int>{3});
}

}  // namespace
