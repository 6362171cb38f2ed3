#include "app/monitor/monitor_view.h"

#include "app/monitor/status_line.h"

MonitorView& monitor_view() {
  static MonitorView view;
  return view;
}

std::string entry_text(const std::function<std::string()>& entry) { return entry ? entry() : std::string(); }

void show_progress(const MonitorView& view, const std::string& text) {
  if (view.set_progress) view.set_progress(text);
}

void repaint_window(const MonitorView& view) {
  if (view.repaint) view.repaint();
}

void write_console(const MonitorView& view, const std::string& text) {
  if (!view.out) return;
  std::fputs(text.c_str(), view.out);
  std::fflush(view.out);
}

void update_status_line(const MonitorState& state, const MonitorView& view) {
  if (view.set_status) view.set_status(status_line_text(state));
}

void update_report_widgets(const MonitorState& state, const MonitorView& view) {
  if (view.show_report) view.show_report(build_report_content(state));
}

void publish_progress(const MonitorState& state, const MonitorView& view, const std::string& progress) {
  show_progress(view, progress);
  update_status_line(state, view);
  update_report_widgets(state, view);
  repaint_window(view);
}
