#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "tests/e2e/harness/e2e.h"
#include "tests/e2e/harness/monitor_controls.h"
#include "tests/support/sysfs_tree.h"

namespace {

using namespace std::chrono_literals;
namespace controls = e2e::monitor_controls;

const std::string workstation = project_fixture("sysfs/workstation_32");

// Where two captures differ in the rows from `first_row` down, for the failure message;
// empty when they agree.
std::string difference_below(const e2e::RgbImage& a, const e2e::RgbImage& b, int first_row) {
  if (a.width != b.width || a.height != b.height) return "the sizes differ";
  long count = 0;
  std::ostringstream first;
  for (int y = first_row; y < a.height; ++y) {
    for (int x = 0; x < a.width; ++x) {
      if (a.at(x, y) == b.at(x, y)) continue;
      if (count++ == 0)
        first << " (first at (" << x << ", " << y << "): " << e2e::rgb_text(a.at(x, y))
              << " against " << e2e::rgb_text(b.at(x, y)) << ")";
    }
  }
  return count == 0 ? "" : std::to_string(count) + " pixels differ" + first.str();
}

// One reading per zone, then stopped: a window that no longer changes, whose list, entries,
// buttons and footer depend only on the first rows of the tree.
e2e::RgbImage stopped_after_one_reading(const std::string& tree, const std::string& theme) {
  std::vector<std::string> args;
  if (!theme.empty()) args = {"--theme", theme};
  auto app = e2e::launch({.args = args, .sysfs_fixture = tree});
  if (!app->has_window()) {
    ADD_FAILURE() << "no window";
    return {};
  }
  e2e::set_entry_text(app->window, controls::interval_entry, "60");
  app->window.click(controls::sample_now.x, controls::sample_now.y);
  app->window.click(controls::stop.x, controls::stop.y);
  EXPECT_TRUE(app->process.wait_for_stdout("heatstrip: stopped after 1 of 5 samples\n"));
  e2e::RgbImage image = e2e::settled_capture(app->window);
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
  return image;
}

class ThirtyTwoZones : public testing::TestWithParam<const char*> {};

// With 32 zones the legend has more entries than the chart has room for. Below the chart's
// x labels the window must look exactly as it does with the first nine of those zones,
// whose legend fits: every list row, entry, button caption and the footer intact.
TEST_P(ThirtyTwoZones, TheLegendStaysInsideTheChart) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  SysfsTree nine(workstation);
  nine.remove("class/hwmon");  // the nine thermal zones come first in both trees
  e2e::RgbImage all = stopped_after_one_reading(workstation, GetParam());
  e2e::RgbImage first_nine = stopped_after_one_reading(nine.root(), GetParam());
  ASSERT_FALSE(all.empty());
  ASSERT_FALSE(first_nine.empty());
  // The chart is (20, 100)-(940, 275); from y = 256 on it shows only its x labels.
  EXPECT_EQ(difference_below(all, first_nine, 256), "");
}

INSTANTIATE_TEST_SUITE_P(Looks, ThirtyTwoZones, testing::Values("", "nord", "solarized-light"),
                         [](const testing::TestParamInfo<const char*>& info) {
                           std::string name = *info.param ? info.param : "no_theme";
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// ---- The list ----

// A spot of row `row` right of every cell text, where only its fill shows.
constexpr int row_fill_x = 930;
int row_fill_y(int row) { return 285 + 20 + 2 + 18 * row + 9; }

struct SelectionCase {
  const char* theme;
  std::uint32_t surface;
  std::uint32_t selected;  // as the selected row is filled
};

void PrintTo(const SelectionCase& c, std::ostream* out) { *out << c.theme; }

class SelectedRow : public testing::TestWithParam<SelectionCase> {};

// Solarized gives its selection the surface colour itself; there the selected row gets
// the accent blended into the surface. Every other theme keeps its selection colour.
TEST_P(SelectedRow, StandsOutFromTheOtherRows) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch({.args = {"--theme", GetParam().theme},
                          .sysfs_fixture = project_fixture("sysfs/two_zones")});
  ASSERT_TRUE(app->has_window());
  // The rows are there once the first reading is: a frame before it has an empty list.
  EXPECT_TRUE(app->window.wait_for_pixel(row_fill_x, row_fill_y(0), GetParam().selected))
      << e2e::rgb_text(app->window.pixel(row_fill_x, row_fill_y(0)));
  EXPECT_EQ(e2e::rgb_text(app->window.pixel(row_fill_x, row_fill_y(1))),
            e2e::rgb_text(GetParam().surface));
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
}

INSTANTIATE_TEST_SUITE_P(Themes, SelectedRow,
                         testing::Values(
                             // mix(surface, accent #268bd2, 0.35)
                             SelectionCase{"solarized-dark", 0x073642, 0x125474},
                             SelectionCase{"solarized-light", 0xeee8d5, 0xa8c7d4},
                             SelectionCase{"nord", 0x3b4252, 0x434c5e}),
                         [](const testing::TestParamInfo<SelectionCase>& info) {
                           std::string name = info.param.theme;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// The list shows nine of the 32 rows; the strip under the ninth belongs to no row shown.
TEST(ListClick, UnderTheLastRowShownSelectsNothingHidden) {
  E2E_SKIP_UNLESS_FIXTURES_MOUNTABLE();
  auto app = e2e::launch({.sysfs_fixture = workstation});
  ASSERT_TRUE(app->has_window());
  const std::uint32_t selection = 0xb4cdf0;  // the list's own colour without a theme
  ASSERT_TRUE(app->window.wait_for_pixel(row_fill_x, row_fill_y(0), selection));

  app->window.click(600, row_fill_y(8) + 5);  // in row 8, the last one shown
  EXPECT_TRUE(app->window.wait_for_pixel(row_fill_x, row_fill_y(8), selection));
  app->window.click(600, 285 + 22 + 9 * 18 + 4);  // the strip under it
  std::this_thread::sleep_for(300ms);
  e2e::RgbImage image = e2e::settled_capture(app->window);
  EXPECT_EQ(e2e::rgb_text(image.at(row_fill_x, row_fill_y(8))), e2e::rgb_text(selection))
      << "row 8 stays selected; nothing hidden is";
  for (int row = 0; row < 8; ++row)
    EXPECT_NE(image.at(row_fill_x, row_fill_y(row)), selection) << "row " << row;
  app->window.send_delete_request();
  EXPECT_EQ(app->process.wait_for_exit(), e2e::exited_with(0));
}

}  // namespace
