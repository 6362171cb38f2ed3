/*
 * Lets the actions run against a view with parts left out: an unset callback or a null out is
 * skipped, and an unset entry reads as empty text.
 */
#include "app/monitor_view.h"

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
  // Flushed so the text appears at once even when out is a pipe.
  std::fflush(view.out);
}

void update_report_widgets(const MonitorState& state, const MonitorView& view) {
  if (view.show_report) view.show_report(build_report_content(state));
}
