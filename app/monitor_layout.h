#pragma once
#include <iterator>
#include <string_view>

#include "app/monitor_actions.h"

// The monitor window, one row per widget. The rows are built, painted and offered input
// in this order (input by kind: buttons, entries, the graph, the list). The boxes are laid
// out for 960 x 680 with 20-pixel margins; nothing moves when the window is resized.

struct WidgetBox {
  int x, y, width, height;
};

enum class WidgetKind { label, graph, list, entry, button };

struct WidgetRow {
  const char* name;
  WidgetKind kind;
  WidgetBox box;
  const char* text;  // a label's or an entry's first text, a button's caption
  void (*action)();  // what a button runs when clicked
};

// clang-format off
inline constexpr WidgetRow monitor_widgets[] = {
  /* name              kind                  x    y    width height  text, action */
  {"heading_label",   WidgetKind::label,  {20,  12,  920, 26},  "heatstrip -- all thermal zones side-by-side with sparklines", nullptr},
  {"progress_label",  WidgetKind::label,  {20,  40,  920, 26},  "sampling live...", nullptr},
  {"status_label",    WidgetKind::label,  {20,  68,  920, 26},  "", nullptr},
  {"zone_graph",      WidgetKind::graph,  {20,  100, 920, 175}, "", nullptr},
  {"zone_list",       WidgetKind::list,   {20,  285, 920, 195}, "", nullptr},
  {"count_label",     WidgetKind::label,  {20,  495, 90,  34},  "Count:", nullptr},
  {"count_entry",     WidgetKind::entry,  {110, 495, 55,  34},  "5", nullptr},
  {"interval_label",  WidgetKind::label,  {185, 495, 90,  34},  "Interval(s):", nullptr},
  {"interval_entry",  WidgetKind::entry,  {275, 495, 55,  34},  "1", nullptr},
  {"hint_label",      WidgetKind::label,  {345, 495, 595, 34},  "samples per zone / seconds between samples (example: instant)", nullptr},
  {"sample_button",   WidgetKind::button, {20,  545, 180, 34},  "Sample now", sample_now},
  {"stop_button",     WidgetKind::button, {210, 545, 100, 34},  "Stop", stop_sampling},
  {"example_button",  WidgetKind::button, {320, 545, 220, 34},  "Show example data", show_example_data},
  {"selftest_button", WidgetKind::button, {550, 545, 220, 34},  "Run selftest", run_selftest},
  {"footer_label",    WidgetKind::label,  {20,  600, 920, 28},  "", nullptr},
};
// clang-format on

inline constexpr int widget_count = int(std::size(monitor_widgets));

// The row of the widget of that name; a name not in the table does not compile.
consteval int widget_row(std::string_view name) {
  for (int row = 0; row < widget_count; ++row) {
    if (name == monitor_widgets[row].name) return row;
  }
  throw "no widget of that name in monitor_widgets";
}

consteval bool names_are_unique() {
  for (int row = 0; row < widget_count; ++row) {
    for (int other = 0; other < row; ++other) {
      if (std::string_view(monitor_widgets[row].name) == monitor_widgets[other].name) return false;
    }
  }
  return true;
}
static_assert(names_are_unique(), "every widget of monitor_widgets needs a name of its own");

// Compile-time only, so that tests can read the boxes without linking the actions.
consteval WidgetBox widget_box(std::string_view name) { return monitor_widgets[widget_row(name)].box; }
