#pragma once
#include <variant>

#include "app/monitor/run_plan.h"
#include "app/window/monitor_layout.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list_view.h"
#include "toolkit/widgets/text_entry.h"

using MonitorWidget = std::variant<Label*, Graph*, ListView*, TextEntry*, Button*>;

// The widgets of monitor_widgets, created once and kept for the whole process, one per
// row and in the rows' order.
struct MonitorWidgets {
  MonitorWidget widgets[widget_count];
  // The row of the one widget that receives keys; -1 until a press or Tab gives it one.
  int focus_row = -1;
  // The window holds the keyboard focus; only then does the focused widget show it (its
  // ring, an entry's caret). True until a FocusOut, since with no window manager keys
  // reach the window under the pointer without any focus event.
  bool window_focused = true;
  // The window size the widgets' boxes are laid out for.
  int laid_out_width = 0;
  int laid_out_height = 0;
};

extern MonitorWidgets ui;

// The widget built for a row, e.g. widget_at<Label>(widget_row("progress_label")).
template <typename Widget>
Widget& widget_at(int row) {
  return *std::get<Widget*>(ui.widgets[row]);
}

WidgetCommon& common_of(const MonitorWidget& widget);

// Creates and fills the widgets, the Count and Interval entries showing first_plan (whose
// watch and span every later plan keeps), and
// lays them out for the window's size; a button's click runs run_action with the row's
// action (run_button_action, window_actions.h). Needs the mapped window, app_styles and
// app_theme.
void build_monitor_window(const RunPlan& first_plan, void (*run_action)(ButtonAction));

// The plan the Count and Interval entries give now, by the entries' lenient rules, a
// watch when the command line asked for one. In a watch an Interval below 1 is taken as
// 1, and the entry is set to show it.
RunPlan plan_from_entries();

// Moves every widget to its box for a window of that size (the ZONE column of the list
// takes the list's extra width); false when they are laid out for that size already.
bool lay_out_monitor_window(int window_width, int window_height);
