#pragma once

// Where the zone graph's view goes when new content replaces its points: the graph's
// view_start and view_count (0: every point).
struct ChartView {
  double start = 0;
  double count = 0;
  bool operator==(const ChartView&) const = default;
};

// The points shown before and after, each as the number of the sample at its first point
// and how many points there are.
struct ChartPoints {
  int first_sample = 1;
  int count = 0;
};

// A run's chart shows every point of each new content. A watch's chart scrolls: a view
// zoomed into it stays on the readings it showed as older ones drop out at the left, and
// a view that reached the newest reading follows the new ones; it never leaves the points.
ChartView next_chart_view(ChartView shown, ChartPoints before, ChartPoints after, bool scrolls);
