/*
 * Checks, from a table of cases, where a zoomed chart view should be after its points change.
 */
#include <gtest/gtest.h>

#include "app/window/chart_view.h"

namespace {

TEST(ChartView, AWatchsZoomedViewStaysOnItsReadingsOrFollowsTheNewest) {
  struct Case {
    const char* what;
    ChartView shown;
    ChartPoints before, after;
    bool scrolls;
    ChartView next;
  };
  // A view is a start and a width. A view from 100 moves to 99 when the oldest reading drops out,
  // keeping the same readings. One that touches the end follows it: 250 + 50 = 300 becomes 251 +
  // 50 = 301. Starting at 0.5 with two readings dropped would give -1.5, so it stops at 0.
  const Case cases[] = {
      {"a run shows every point", {10, 20}, {1, 64}, {1, 64}, false, {}},
      {"every point stays every point", {0, 0}, {1, 600}, {2, 600}, true, {}},
      {"a view of all points is no zoom", {0, 600}, {1, 600}, {2, 600}, true, {}},
      {"stays on its readings as one drops out", {100, 50}, {1, 601}, {2, 601}, true, {99, 50}},
      {"stays while the chart still fills", {100, 50}, {1, 300}, {1, 301}, true, {100, 50}},
      {"follows the newest it reached", {551, 50}, {1, 601}, {2, 601}, true, {551, 50}},
      {"follows the newest while filling", {250, 50}, {1, 300}, {1, 301}, true, {251, 50}},
      {"stops at the oldest", {0.5, 50}, {1, 601}, {3, 601}, true, {0, 50}},
      {"a shorter chart after a pause", {100, 50}, {1, 601}, {700, 1}, true, {0, 50}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(next_chart_view(c.shown, c.before, c.after, c.scrolls), c.next);
  }
}

}  // namespace
