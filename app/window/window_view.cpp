#include "app/window/window_view.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/cli/console_output.h"
#include "app/window/chart_view.h"
#include "app/window/monitor_window.h"
#include "app/window/repaint.h"

namespace {

Label& progress_label() { return widget_at<Label>(widget_row("progress_label")); }
Label& status_label() { return widget_at<Label>(widget_row("status_label")); }
Label& footer_label() { return widget_at<Label>(widget_row("footer_label")); }

// Read once: the first labels are set while the program starts.
bool test_labels_wanted() {
  static const bool wanted = [] {
    const char* value = std::getenv("HEATSTRIP_TEST_LABELS");
    return value && std::strcmp(value, "1") == 0;
  }();
  return wanted;
}

void publish_test_labels(Display* display, Window window, const std::string& progress,
                         const std::string& status, const std::string& footer) {
  if (!test_labels_wanted() || !display) return;
  static const Atom property = XInternAtom(display, "_HEATSTRIP_LABELS", False);
  static const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  const std::string text = progress + "\n" + status + "\n" + footer;
  XChangeProperty(display, window, property, utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  XFlush(display);
}

void labels_changed() {
  publish_test_labels(app_display, app_window, progress_label().common.text,
                      status_label().common.text, footer_label().common.text);
}

void show_chart(Graph& graph, const ChartContent& chart) {
  // The sample at the first point of what the graph shows, for a view that scrolls.
  static int shown_first_sample = 1;
  const ChartPoints before{shown_first_sample, longest_series(graph)};
  const ChartPoints after{chart.first_sample, chart.series.empty() ? 0 : int(chart.series.front().readings.size())};
  const ChartView view = next_chart_view({graph.view_start, graph.view_count}, before, after, chart.scrolls);
  shown_first_sample = chart.first_sample;
  graph.series.clear();
  graph.view_start = view.start;
  graph.view_count = view.count;
  graph.auto_y = 0;
  graph.y_min = chart.y_min;
  graph.y_max = chart.y_max;
  graph.x_labels = chart.x_labels;
  for (size_t i = 0; i < chart.series.size(); ++i) {
    add_series(graph, chart.series[i].name, series_colour(int(i)), chart.series[i].readings);
  }
}

void show_report_in_widgets(const ReportContent& report) {
  show_chart(widget_at<Graph>(widget_row("zone_graph")), report);

  ListView& list = widget_at<ListView>(widget_row("zone_list"));
  list.rows = report.rows;
  list.selected = 0;
  list.first_row = 0;
  list.columns.clear();
  for (const ReportColumn& column : zone_list_columns_for(list.common.right - list.common.left)) {
    add_column(list, column.title, column.width);
  }

  set_text(footer_label(), report.footer);
  labels_changed();
}

}  // namespace

MonitorView window_monitor_view() {
  MonitorView view;
  view.set_progress = [](const std::string& text) {
    set_text(progress_label(), text);
    labels_changed();
  };
  view.set_status = [](const std::string& text) {
    set_text(status_label(), text);
    labels_changed();
  };
  view.show_report = show_report_in_widgets;
  view.repaint = repaint_all;
  // Through a queue: a reader of standard output that stops reading must not stop the window.
  view.out = window_console();
  return view;
}
