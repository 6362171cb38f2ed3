/*
 * Binds the sampling actions to the process-wide state and the window's widgets. The commands
 * without arguments pass on the shared state, where an action needs it, and one MonitorView whose
 * callbacks read the entries and fill the labels, graph and list. A label change is published as
 * test labels at once, while painting waits for the view's repaint callback.
 */
#include "app/monitor_commands.h"

#include "app/app_state.h"
#include "app/monitor_actions.h"
#include "app/monitor_window.h"
#include "app/monotonic_clock.h"
#include "app/repaint.h"
#include "app/sampling.h"
#include "app/test_labels.h"

namespace {

void labels_changed() {
  publish_test_labels(app_display, app_window, ui.progress_label->common.text,
                      ui.status_label->common.text, ui.footer_label->common.text);
}

// Replaces the graph's and list's contents whole, so zoom, selection and scroll position return to
// the start with every report, during a live run after each sample too.
void show_report_in_widgets(const ReportContent& report) {
  Graph& graph = *ui.zone_graph;
  graph.series.clear();
  graph.view_start = 0;
  graph.view_count = 0;
  graph.auto_y = 0;
  graph.y_min = report.y_min;
  graph.y_max = report.y_max;
  graph.x_labels = report.x_labels;
  for (const ReportSeries& series : report.series) {
    add_series(graph, series.name, series.colour, series.values);
  }

  ListView& list = *ui.zone_list;
  list.rows = report.rows;
  list.selected = 0;
  list.first_row = 0;
  // Without the clear, each report would add the same columns again.
  list.columns.clear();
  for (const ReportColumn& column : zone_list_columns) add_column(list, column.title, column.width);

  set_text(*ui.footer_label, report.footer);
  labels_changed();
}

MonitorView make_window_view() {
  MonitorView view;
  view.count_text = [] { return ui.count_entry->common.text; };
  view.interval_text = [] { return ui.interval_entry->common.text; };
  view.set_progress = [](const std::string& text) {
    set_text(*ui.progress_label, text);
    labels_changed();
  };
  view.set_status = [](const std::string& text) {
    set_text(*ui.status_label, text);
    labels_changed();
  };
  view.show_report = show_report_in_widgets;
  view.repaint = repaint_all;
  return view;
}

}  // namespace

// Built on the first call and then kept. The callbacks look into ui when they run, not when the
// view is made, so only running them needs the widgets to exist.
const MonitorView& window_monitor_view() {
  static const MonitorView view = make_window_view();
  return view;
}

void sample_now() {
  sample_now(monitor_state(), window_monitor_view(), monotonic_seconds(), default_sysfs_root);
}

void stop_sampling() { stop_sampling(monitor_state(), window_monitor_view()); }

void show_example_data() { show_example_data(monitor_state(), window_monitor_view()); }

void run_selftest() { run_selftest(window_monitor_view()); }

void live_tick() { live_tick(monitor_state(), window_monitor_view(), monotonic_seconds()); }
