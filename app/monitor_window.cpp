/*
 * Creates the monitor window's widgets and stores them in ui, where the view's callbacks and the
 * painting find them. Each helper runs a toolkit factory through build, then sets colours from the
 * theme and the first contents. Without a theme the factory's colours stay. The buttons run the
 * commands without arguments, so a click acts on the process-wide state.
 */
#include "app/monitor_window.h"

#include <string>

#include "app/app_state.h"
#include "app/monitor_commands.h"
#include "app/monitor_layout.h"
#include "app/zone_report.h"
#include "toolkit/render/theme.h"

MonitorWidgets ui;

namespace {

namespace layout = monitor_layout;

// Widget appears only in the return type, so the caller names it, while Factory is deduced. Every
// factory used here takes this same argument list.
template <typename Widget, typename Factory>
Widget* build(Factory factory, const WidgetBox& box) {
  return factory(app_display, app_screen, app_window, app_gc, &app_styles, box.x, box.y,
                 box.width, box.height);
}

Label* build_label(const WidgetBox& box, const std::string& text) {
  Label* label = build<Label>(new_label, box);
  if (app_theme) label->selection_rgb = app_theme->palette[role::surface];
  set_text(*label, text);
  return label;
}

TextEntry* build_entry(const WidgetBox& box, const std::string& text) {
  TextEntry* entry = build<TextEntry>(new_text_entry, box);
  if (app_theme) entry->bg_rgb = app_theme->palette[role::surface];
  set_text(*entry, text);
  entry->placeholder.clear();
  return entry;
}

Button* build_button(const WidgetBox& box, const std::string& caption, Callback action) {
  Button* button = build<Button>(new_button, box);
  button->common.text = caption;
  button->on_click = std::move(action);
  return button;
}

Graph* build_zone_graph() {
  Graph* graph = build<Graph>(new_graph, layout::graph);
  if (app_theme) {
    graph->bg_rgb = app_theme->palette[role::background];
    graph->grid_rgb = app_theme->palette[role::border];
    graph->axis_rgb = app_theme->palette[role::muted];
  }
  // The zones replace the demonstration series; its x labels stay until the first report.
  graph->series.clear();
  // Start 0 and count 0 show every point, however many a later report brings.
  graph->view_start = 0;
  graph->view_count = 0;
  graph->auto_y = 0;
  // A range of 0 to 1 holds until the first report sets its own.
  graph->y_min = 0;
  graph->y_max = 1.0;
  return graph;
}

ListView* build_zone_list() {
  ListView* list = build<ListView>(new_list_view, layout::list);
  if (app_theme) {
    list->bg_rgb = app_theme->palette[role::surface];
    list->selection_rgb = app_theme->palette[role::selection];
    list->grid_rgb = app_theme->palette[role::border];
    list->disabled_rgb = app_theme->palette[role::foreground];
  }
  // Drops whatever columns the factory made, so the list has its proper headings before any report
  // arrives.
  list->columns.clear();
  for (const ReportColumn& column : zone_list_columns) add_column(*list, column.title, column.width);
  return list;
}

}  // namespace

// Needs the display, window, styles and theme in place, and must run before any callback of the
// window's view, since those dereference the pointers set here.
void build_monitor_window() {
  ui.heading_label =
      build_label(layout::heading, "heatstrip -- all thermal zones side-by-side with sparklines");
  ui.progress_label = build_label(layout::progress, "sampling live...");
  ui.status_label = build_label(layout::status, "");
  ui.zone_graph = build_zone_graph();
  ui.zone_list = build_zone_list();
  ui.count_label = build_label(layout::count_text, "Count:");
  // With these first texts a run takes 5 readings 1 second apart: one at the click and four from
  // live_tick, so it lasts about 4 seconds.
  ui.count_entry = build_entry(layout::count, "5");
  ui.interval_label = build_label(layout::interval_text, "Interval(s):");
  ui.interval_entry = build_entry(layout::interval, "1");
  ui.hint_label = build_label(layout::hint,
                              "samples per zone / seconds between samples (example: instant)");
  ui.sample_button = build_button(layout::sample, "Sample now", [] { sample_now(); });
  ui.stop_button = build_button(layout::stop, "Stop", [] { stop_sampling(); });
  ui.example_button =
      build_button(layout::example, "Show example data", [] { show_example_data(); });
  ui.selftest_button = build_button(layout::selftest, "Run selftest", [] { run_selftest(); });
  ui.footer_label = build_label(layout::footer, "");
  // Key presses go to Count until a press on an entry switches them.
  ui.keyboard_entry = ui.count_entry;
}
