#pragma once
#include <cstdio>
#include <functional>
#include <span>
#include <string>

#include "app/monitor/monitor_state.h"
#include "app/monitor/zone_report.h"

// What the monitor writes to the window, as hooks; an empty hook is skipped.
struct MonitorView {
  std::function<void(const std::string&)> set_progress;
  std::function<void(const std::string&)> set_status;
  std::function<void(const ReportContent&)> show_report;  // graph, list and footer
  std::function<void()> repaint;                          // repaint_all
  FILE* out = stdout;                                     // the console report; null: none
  FILE* err = stderr;  // what the run says of sensors it cannot show as asked; null: nothing
  // How the sampler's notices (a chip read at a slower pace) are said, once each; without
  // it they go to err.
  std::function<void(const std::string&)> tell_notice;
  // After every sample taken, with the state that holds it: the record, JSON Lines.
  std::function<void(const MonitorState&)> on_sample;
  // After every sample too, with the alarms and fall backs it made (often none): --on-alarm.
  std::function<void(const MonitorState&, const std::vector<SensorLevelEvent>&)> on_levels;
  // Whether the window should ask for attention: a sensor is at crit.
  std::function<void(bool)> set_urgent;
};

/* Hooks */
void show_progress(const MonitorView& view, const std::string& text);
void repaint_window(const MonitorView& view);
// Writes text to view.out and flushes it.
void write_console(const MonitorView& view, const std::string& text);
// "heatstrip: " and the line to view.err.
void write_error_line(const MonitorView& view, const std::string& line);
void tell_notice(const MonitorView& view, const std::string& notice);

/* Status line and report widgets */
// "zones N | samples T/W | interval I s | hottest NAME C.C C"; on a tie the earlier zone,
// of the zones whose newest reading is ok ("hottest n/a" when none is).
// A watch has no W: "samples T". A hottest zone at high or crit says so with its limit:
// "hottest Core 0 101.0 C (crit 100 C)".
std::string status_line_text(std::span<const ZoneView> zones, const RunPlan& plan,
                             TemperatureUnit unit = TemperatureUnit::celsius);
void update_status_line(const MonitorState& state, const MonitorView& view);
// The list draws its histories as lines with --distinct and in a watch (the example data
// shown then is a run, with the ramp unless --distinct).
HistoryLook history_look(const MonitorState& state);
// Refills the graph, the list and the footer from state; does not repaint.
void update_report_widgets(const MonitorState& state, const MonitorView& view);
// The progress text, then the status line and the report widgets, then a repaint.
void publish_progress(const MonitorState& state, const MonitorView& view, const std::string& progress);
