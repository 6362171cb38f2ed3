/*
 * Carries a zoomed view over to a new set of points, or returns the default view of them all.
 */
#include "app/window/chart_view.h"

#include <algorithm>

ChartView next_chart_view(ChartView shown, ChartPoints before, ChartPoints after, bool scrolls) {
  const bool zoomed = shown.count > 0 && shown.count < before.count;
  if (!scrolls || !zoomed) return {};
  const bool at_newest = shown.start + shown.count >= before.count;
  // With 20 of 100 points shown from 50, first_sample going from 1 to 4 moves start to 47, the
  // same readings.
  double start = at_newest ? after.count - shown.count : shown.start - (after.first_sample - before.first_sample);
  start = std::clamp(start, 0.0, std::max(after.count - shown.count, 0.0));
  return {start, shown.count};
}
