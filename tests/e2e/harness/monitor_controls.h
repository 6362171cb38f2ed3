#pragma once
#include <string>
#include <string_view>

#include "app/window/monitor_layout.h"
#include "tests/e2e/harness/app_window.h"

// The monitor window's controls where a user finds them, and the self-test's fixed report.
namespace e2e {

// ---- Where things are, from the program's own layout table ----
// The point `dx`, `dy` from the top-left corner of the named widget's box.
consteval Point in_widget(std::string_view name, int dx, int dy) {
  const WidgetBox box = widget_box(name);
  return {box.x + dx, box.y + dy};
}
consteval Point middle_of(std::string_view name) {
  const WidgetBox box = widget_box(name);
  return {box.x + box.width / 2, box.y + box.height / 2};
}
// The same in a window of that size: one larger than 960 x 680 moves and widens them.
consteval Point middle_of_in(std::string_view name, int window_width, int window_height) {
  const WidgetBox box = widget_box_in(name, window_width, window_height);
  return {box.x + box.width / 2, box.y + box.height / 2};
}

// ---- Where to click (the middle of each control) ----
namespace monitor_controls {
constexpr Point count_entry = middle_of("count_entry");
constexpr Point interval_entry = middle_of("interval_entry");
constexpr Point sample_now = middle_of("sample_button");
constexpr Point stop = middle_of("stop_button");
constexpr Point example_data = middle_of("example_button");
constexpr Point selftest = middle_of("selftest_button");
// Spots inside the zone graph the pointer travels between.
constexpr Point graph_spots[] = {in_widget("zone_graph", 80, 50), in_widget("zone_graph", 780, 140),
                                 in_widget("zone_graph", 430, 20), in_widget("zone_graph", 280, 160)};
}  // namespace monitor_controls

// ---- Using them ----
// Replaces the text of the entry at `entry` with `text`: a click hands it the keyboard,
// End and BackSpaces empty it. Types no Return, which would press a button too.
void set_entry_text(AppWindow& window, Point entry, const std::string& text);

// ---- What the self-test prints, every time ----
extern const std::string& selftest_report;

}  // namespace e2e
