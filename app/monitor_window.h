#pragma once
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list_view.h"
#include "toolkit/widgets/text_entry.h"

// The fifteen widgets of the monitor window, created once and kept for the whole process,
// in their creation (and paint) order.
struct MonitorWidgets {
  Label* heading_label = nullptr;
  Label* progress_label = nullptr;
  Label* status_label = nullptr;
  Graph* zone_graph = nullptr;
  ListView* zone_list = nullptr;
  Label* count_label = nullptr;
  TextEntry* count_entry = nullptr;
  Label* interval_label = nullptr;
  TextEntry* interval_entry = nullptr;
  Label* hint_label = nullptr;
  Button* sample_button = nullptr;
  Button* stop_button = nullptr;
  Button* example_button = nullptr;
  Button* selftest_button = nullptr;
  Label* footer_label = nullptr;
  // The entry that receives key presses; switched by presses on the entries.
  TextEntry* keyboard_entry = nullptr;
};

extern MonitorWidgets ui;

// Creates and fills the widgets; needs the mapped window, app_styles and app_theme.
void build_monitor_window();
