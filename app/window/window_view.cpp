#include "app/window/window_view.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <cstring>

#include "app/app_state.h"
#include "app/monitor/printf_text.h"
#include "app/cli/console_output.h"
#include "app/window/chart_view.h"
#include "app/window/monitor_window.h"
#include "app/window/repaint.h"
#include "app/window/x_window.h"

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

// The list's rows (cells joined by tabs) after the chart's y range ("y LO HI").
void publish_test_report(Display* display, Window window, const ReportContent& report) {
  if (!test_labels_wanted() || !display) return;
  static const Atom property = XInternAtom(display, "_HEATSTRIP_REPORT", False);
  static const Atom utf8_string = XInternAtom(display, "UTF8_STRING", False);
  std::string text = printf_text("y %.1f %.1f\n", report.y_min, report.y_max);
  for (const std::vector<std::string>& row : report.rows) {
    for (size_t i = 0; i < row.size(); ++i) text += (i ? "\t" : "") + row[i];
    text += "\n";
  }
  XChangeProperty(display, window, property, utf8_string, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
  XFlush(display);
}

void labels_changed() {
  publish_test_labels(app_display, app_window, progress_label().common.text,
                      status_label().common.text, footer_label().common.text);
}

void show_chart(Graph& graph, const ChartContent& chart) {
  // What the graph showed before, for a view that scrolls: a watch's lines have taken
  // their new points already.
  static ChartPoints shown;
  const ChartPoints after{chart.first_sample, chart_points(chart)};
  const ChartView view = next_chart_view({graph.view_start, graph.view_count}, shown, after, chart.scrolls);
  shown = after;
  graph.series.clear();
  graph.view_start = view.start;
  graph.view_count = view.count;
  graph.auto_y = 0;
  graph.y_min = chart.y_min;
  graph.y_max = chart.y_max;
  graph.x_labels = chart.x_labels;
  graph.x_label_of = chart.x_label_of;
  // A watch's labels sit on samples whose number is a multiple of the label step, so
  // that they scroll with their readings.
  graph.x_label_anchor.reset();
  if (chart.scrolls) graph.x_label_anchor = chart.first_sample - 1;
  for (size_t i = 0; i < chart.series.size(); ++i) {
    const ChartSeries& series = chart.series[i];
    if (series.rolling) {
      add_rolling_series(graph, series.name, series_colour(int(i)), series.rolling);
    } else {
      add_series(graph, series.name, series_colour(int(i)), series.readings);
    }
    for (const auto& [limit, level] : {std::pair{series.high, SensorLevel::high}, {series.crit, SensorLevel::crit}}) {
      if (limit) graph.series.back().marks.push_back({*limit, *level_colour(level, app_theme)});
    }
  }
}

void show_history_lines(ListView& list, const ReportContent& report) {
  list.sparkline_column = report.history_lines.empty() ? -1 : history_column;
  list.sparklines.clear();
  for (size_t r = 0; r < report.history_lines.size(); ++r) {
    list.sparklines.push_back({report.history_lines[r], series_colour(int(r))});
  }
}

// The CUR cell of a row at high or crit, in its level's colour.
std::vector<ListCellColour> level_cells(const ReportContent& report) {
  constexpr int cur_column = 1;
  std::vector<ListCellColour> cells;
  for (size_t r = 0; r < report.row_levels.size(); ++r) {
    if (std::optional<Rgb> colour = level_colour(report.row_levels[r], app_theme)) {
      cells.push_back({int(r), cur_column, *colour});
    }
  }
  return cells;
}

void show_report_in_widgets(const ReportContent& report) {
  show_chart(widget_at<Graph>(widget_row("zone_graph")), report);

  ListView& list = widget_at<ListView>(widget_row("zone_list"));
  list.rows = report.rows;
  list.cell_colours = level_cells(report);
  show_history_lines(list, report);
  list.columns.clear();
  for (const ReportColumn& column : zone_list_columns_for(list.common.right - list.common.left)) {
    add_column(list, zone_list_title(column, report.unit), column.width);
  }
  // A list that scrolls stays where the user took it from one reading to the next.
  if (list.scrolls) {
    keep_scroll_in_range(list);
  } else {
    list.selected = 0;
    list.first_row = 0;
  }

  set_text(footer_label(), report.footer);
  labels_changed();
  publish_test_report(app_display, app_window, report);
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
  view.set_urgent = set_urgency_hint;
  view.repaint = repaint_all;
  // Through a queue: a reader of standard output that stops reading must not stop the window.
  view.out = window_console();
  // Said where the window's user looks; the status line keeps the latest.
  view.tell_notice = [](const std::string& notice) {
    monitor_state().notice = notice;
    std::fprintf(stderr, "heatstrip: %s\n", notice.c_str());
  };
  return view;
}
