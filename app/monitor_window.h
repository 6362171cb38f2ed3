#pragma once
#include <variant>

#include "app/monitor_layout.h"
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
  // The entry that receives key presses; switched by presses on the entries.
  TextEntry* keyboard_entry = nullptr;
};

extern MonitorWidgets ui;

// The widget built for a row, e.g. widget_at<Label>(widget_row("progress_label")).
template <typename Widget>
Widget& widget_at(int row) {
  return *std::get<Widget*>(ui.widgets[row]);
}

// Creates and fills the widgets; needs the mapped window, app_styles and app_theme.
void build_monitor_window();
