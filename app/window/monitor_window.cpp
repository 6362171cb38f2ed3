/*
 * Builds the monitor window's widgets from the rows of monitor_widgets, fits them to the window's
 * size and turns the two entries into a run plan. build_monitor_window has to come first: it fills
 * the shared ui array in the table's order, and widget_at and common_of follow those pointers
 * unchecked. It then puts the first plan into the entries and lays everything out. Later,
 * plan_from_entries reads the entries back together with command_line_plan, and
 * lay_out_monitor_window runs again whenever the size changes.
 */
#include "app/window/monitor_window.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/monitor/monitor_state.h"
#include "app/monitor/zone_report.h"
#include "toolkit/render/frame.h"
#include "toolkit/render/theme.h"

MonitorWidgets ui;

namespace {

// Whether the window watches, and its span: the entries give only the count and the pace.
RunPlan command_line_plan;

// Widget appears only in the return type, so callers name it, as in build<Label>(new_label,
// row.box), while Factory is deduced.
template <typename Widget, typename Factory>
Widget* build(Factory factory, const WidgetBox& box) {
  return factory(app_display, app_screen, app_window, app_gc, &app_styles, box.x, box.y,
                 box.width, box.height);
}

Label* build_label(const WidgetRow& row) {
  Label* label = build<Label>(new_label, row.box);
  // Without a theme the label keeps the colour its factory gave it; the other builders treat a
  // null app_theme the same way.
  if (app_theme) label->selection_rgb = app_theme->palette[role::surface];
  set_text(*label, row.text);
  return label;
}

TextEntry& count_entry() { return widget_at<TextEntry>(widget_row("count_entry")); }
TextEntry& interval_entry() { return widget_at<TextEntry>(widget_row("interval_entry")); }

TextEntry* build_entry(const WidgetRow& row) {
  TextEntry* entry = build<TextEntry>(new_text_entry, row.box);
  if (app_theme) entry->bg_rgb = app_theme->palette[role::surface];
  entry->placeholder.clear();
  return entry;
}

Button* build_button(const WidgetRow& row, void (*run_action)(ButtonAction)) {
  Button* button = build<Button>(new_button, row.box);
  button->common.text = row.text;
  // The action is captured by value, so a later click does not depend on the row reference.
  button->on_click = [run_action, action = row.action] { run_action(action); };
  return button;
}

Graph* build_zone_graph(const WidgetRow& row) {
  Graph* graph = build<Graph>(new_graph, row.box);
  if (app_theme) {
    graph->bg_rgb = app_theme->palette[role::background];
    graph->grid_rgb = app_theme->palette[role::border];
    graph->axis_rgb = app_theme->palette[role::muted];
  }
  // The zones replace the demonstration series; its x labels stay until the first report.
  graph->series.clear();
  graph->view_start = 0;
  graph->view_count = 0;
  // The y range is fixed at 0 to 1.0 until show_chart puts in the range of a report.
  graph->auto_y = 0;
  graph->y_min = 0;
  graph->y_max = 1.0;
  return graph;
}

ListView* build_zone_list(const WidgetRow& row) {
  ListView* list = build<ListView>(new_list_view, row.box);
  if (app_theme) {
    list->bg_rgb = app_theme->palette[role::surface];
    list->selection_rgb = app_theme->palette[role::selection];
    list->grid_rgb = app_theme->palette[role::border];
    list->disabled_rgb = app_theme->palette[role::foreground];
  }
  // Emptied first so that column i is entry i of zone_list_columns, as lay_out_monitor_window
  // matches widths by index.
  list->columns.clear();
  for (const ReportColumn& column : zone_list_columns) add_column(*list, column.title, column.width);
  // The design's list only follows its selection; --distinct may list far more sensors
  // than it shows, and there it scrolls.
  list->scrolls = monitor_state().sensor_choice.distinct;
  return list;
}

MonitorWidget build_row(const WidgetRow& row, void (*run_action)(ButtonAction)) {
  switch (row.kind) {
    case WidgetKind::label:
      return build_label(row);
    case WidgetKind::graph:
      return build_zone_graph(row);
    case WidgetKind::list:
      return build_zone_list(row);
    case WidgetKind::entry:
      return build_entry(row);
    case WidgetKind::button:
      return build_button(row, run_action);
  }
  // Reached only by a kind without a case above. Painting skips a null widget but common_of would
  // dereference it, so a new WidgetKind needs its case here.
  return static_cast<Label*>(nullptr);
}

}  // namespace

WidgetCommon& common_of(const MonitorWidget& widget) {
  // The spelled-out reference type makes the visit yield the widget's own member, so writes
  // through the result move the widget itself.
  return std::visit([](auto* w) -> WidgetCommon& { return w->common; }, widget);
}

void build_monitor_window(const RunPlan& first_plan, void (*run_action)(ButtonAction)) {
  command_line_plan = first_plan;
  for (int row = 0; row < widget_count; ++row) ui.widgets[row] = build_row(monitor_widgets[row], run_action);
  set_text(count_entry(), std::to_string(first_plan.samples));
  set_text(interval_entry(), std::to_string(first_plan.interval_s));
  WindowState window;
  // If the window's state cannot be read, the widgets keep the boxes of their rows and the
  // recorded size stays 0 by 0, so a later layout call still does the work.
  if (window_state(app_display, app_window, window)) lay_out_monitor_window(window.width, window.height);
}

RunPlan plan_from_entries() {
  const std::string& interval_text = interval_entry().common.text;
  const RunPlan plan = plan_from_entry_texts(count_entry().common.text, interval_text, command_line_plan);
  // A watch reads an Interval of 0 as 1 s; the entry says so rather than show a pace the
  // watch does not keep.
  if (plan.watch && plan_from_entry_texts("", interval_text).interval_s != plan.interval_s) {
    // With "0" typed in a watch, plan.interval_s is 1 while the second parse, made without
    // command_line_plan, gives 0, so the entry becomes "1". interval_text refers to the entry's
    // live text and must not be taken for the typed one after this.
    set_text(interval_entry(), std::to_string(plan.interval_s));
  }
  return plan;
}

bool lay_out_monitor_window(int window_width, int window_height) {
  if (window_width == ui.laid_out_width && window_height == ui.laid_out_height) return false;
  ui.laid_out_width = window_width;
  ui.laid_out_height = window_height;
  for (int row = 0; row < widget_count; ++row) {
    // Computed from the table's row, not from the widget's present box, so repeated resizing adds
    // up no rounding or drift.
    const WidgetBox box = laid_out_box(monitor_widgets[row], window_width, window_height);
    WidgetCommon& common = common_of(ui.widgets[row]);
    common.left = box.x;
    common.top = box.y;
    // Right and bottom lie one past the box: x 10 and width 200 give 210, and
    // show_report_in_widgets gets the width back as right minus left.
    common.right = box.x + box.width;
    common.bottom = box.y + box.height;
    if (ListView** list = std::get_if<ListView*>(&ui.widgets[row])) {
      std::vector<ReportColumn> columns = zone_list_columns_for(box.width);
      // Only widths change, so titles that carry a report's unit survive a resize.
      for (size_t i = 0; i < columns.size() && i < (*list)->columns.size(); ++i) {
        (*list)->columns[i].width = columns[i].width;
      }
      // A shorter list shows fewer rows, a taller one no empty rows below the last.
      ensure_selection_visible(**list);
      keep_scroll_in_range(**list);
    }
  }
  return true;
}
