#pragma once
#include <iterator>
#include <string_view>

// The monitor window, one row per widget. The rows are built, painted and offered input
// in this order (input by kind: buttons, entries, the graph, the list); it is also the
// order Tab moves the keyboard focus in. The boxes are laid out for 960 x 680 with
// 20-pixel margins, and stay so in any smaller window. A larger window gives its extra
// width to the rows that widen, and its extra height to the graph and the list, half
// each; the rows below them move down by all of it.

struct WidgetBox {
  int x, y, width, height;
  friend constexpr bool operator==(const WidgetBox&, const WidgetBox&) = default;
};

enum class WidgetKind { label, graph, list, entry, button };

// What a button runs when clicked; app/window/window_actions.h binds each to its function.
enum class ButtonAction { none, sample_now, stop_sampling, show_example_data, run_selftest };

// How much of the extra height a row moves down or grows by: none, the graph's half (the
// smaller one when the extra is odd), the list's half, or all of it.
enum class Share { none, upper_half, lower_half, all };

struct Stretch {
  bool widen;       // takes all of the extra width
  Share move_down;  // its top moves down by this share of the extra height
  Share grow_down;  // its height grows by this share
};

struct WidgetRow {
  const char* name;
  WidgetKind kind;
  WidgetBox box;
  Stretch stretch;
  const char* text;  // a label's first text, a button's caption; the entries show the run plan
  ButtonAction action;
};

inline constexpr int designed_window_width = 960;
inline constexpr int designed_window_height = 680;

namespace stretch {
inline constexpr Stretch fixed{false, Share::none, Share::none};
inline constexpr Stretch wide{true, Share::none, Share::none};
inline constexpr Stretch chart{true, Share::none, Share::upper_half};
inline constexpr Stretch table{true, Share::upper_half, Share::lower_half};
inline constexpr Stretch below{false, Share::all, Share::none};
inline constexpr Stretch wide_below{true, Share::all, Share::none};
}  // namespace stretch

// clang-format off
inline constexpr WidgetRow monitor_widgets[] = {
  /* name              kind                  x    y    width height  stretch              text, action */
  {"heading_label",   WidgetKind::label,  {20,  12,  920, 26},  stretch::wide,       "heatstrip -- all thermal zones side-by-side with sparklines", ButtonAction::none},
  {"progress_label",  WidgetKind::label,  {20,  40,  920, 26},  stretch::wide,       "sampling live...", ButtonAction::none},
  {"status_label",    WidgetKind::label,  {20,  68,  920, 26},  stretch::wide,       "", ButtonAction::none},
  {"zone_graph",      WidgetKind::graph,  {20,  100, 920, 175}, stretch::chart,      "", ButtonAction::none},
  {"zone_list",       WidgetKind::list,   {20,  285, 920, 195}, stretch::table,      "", ButtonAction::none},
  {"count_label",     WidgetKind::label,  {20,  495, 90,  34},  stretch::below,      "Count:", ButtonAction::none},
  {"count_entry",     WidgetKind::entry,  {110, 495, 55,  34},  stretch::below,      "", ButtonAction::none},
  {"interval_label",  WidgetKind::label,  {185, 495, 90,  34},  stretch::below,      "Interval(s):", ButtonAction::none},
  {"interval_entry",  WidgetKind::entry,  {275, 495, 55,  34},  stretch::below,      "", ButtonAction::none},
  {"hint_label",      WidgetKind::label,  {345, 495, 595, 34},  stretch::wide_below, "samples per zone / seconds between samples (example: instant)", ButtonAction::none},
  {"sample_button",   WidgetKind::button, {20,  545, 180, 34},  stretch::below,      "Sample now", ButtonAction::sample_now},
  {"stop_button",     WidgetKind::button, {210, 545, 100, 34},  stretch::below,      "Stop", ButtonAction::stop_sampling},
  {"example_button",  WidgetKind::button, {320, 545, 220, 34},  stretch::below,      "Show example data", ButtonAction::show_example_data},
  {"selftest_button", WidgetKind::button, {550, 545, 220, 34},  stretch::below,      "Run selftest", ButtonAction::run_selftest},
  {"footer_label",    WidgetKind::label,  {20,  600, 920, 28},  stretch::wide_below, "", ButtonAction::none},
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

consteval WidgetBox widget_box(std::string_view name) { return monitor_widgets[widget_row(name)].box; }

/* Layout for a window size */
constexpr int share_of(Share share, int extra) {
  switch (share) {
    case Share::none:
      return 0;
    case Share::upper_half:
      return extra / 2;
    case Share::lower_half:
      return extra - extra / 2;
    case Share::all:
      return extra;
  }
  return 0;
}

// The row's box in a window of that size: its designed box up to 960 x 680.
constexpr WidgetBox laid_out_box(const WidgetRow& row, int window_width, int window_height) {
  const int extra_width = window_width > designed_window_width ? window_width - designed_window_width : 0;
  const int extra_height =
      window_height > designed_window_height ? window_height - designed_window_height : 0;
  WidgetBox box = row.box;
  if (row.stretch.widen) box.width += extra_width;
  box.y += share_of(row.stretch.move_down, extra_height);
  box.height += share_of(row.stretch.grow_down, extra_height);
  return box;
}

consteval WidgetBox widget_box_in(std::string_view name, int window_width, int window_height) {
  return laid_out_box(monitor_widgets[widget_row(name)], window_width, window_height);
}
