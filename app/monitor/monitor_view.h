#pragma once
#include <cstdio>
#include <functional>
#include <string>

#include "app/monitor/monitor_state.h"
#include "app/monitor/zone_report.h"

// What the monitor reads from and writes to the window, as hooks; an empty hook is skipped.
struct MonitorView {
  std::function<std::string()> count_text;     // the Count entry's current text
  std::function<std::string()> interval_text;  // the Interval entry's current text
  std::function<void(const std::string&)> set_progress;
  std::function<void(const std::string&)> set_status;
  std::function<void(const ReportContent&)> show_report;  // graph, list and footer
  std::function<void()> repaint;                          // repaint_all
  FILE* out = stdout;                                     // the console report; null: none
};

// The view the process-wide actions work on: the console only, until the entry hands
// over the window's.
MonitorView& monitor_view();

/* Hooks */
std::string entry_text(const std::function<std::string()>& entry);
void show_progress(const MonitorView& view, const std::string& text);
void repaint_window(const MonitorView& view);
// Writes text to view.out and flushes it.
void write_console(const MonitorView& view, const std::string& text);

/* Status line and report widgets */
void update_status_line(const MonitorState& state, const MonitorView& view);
// Refills the graph, the list and the footer from state; does not repaint.
void update_report_widgets(const MonitorState& state, const MonitorView& view);
// The progress text, then the status line and the report widgets, then a repaint.
void publish_progress(const MonitorState& state, const MonitorView& view, const std::string& progress);
