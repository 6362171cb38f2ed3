#pragma once
#include <string>
#include <vector>

#include "app/monitor/monitor_view.h"
#include "app/monitor/run_plan.h"
#include "tests/support/memory_file.h"

// A MonitorView whose hooks record what the monitor did, in order, and whose console is
// a memory buffer; with the texts of the window's Count and Interval entries.
class RecordingView {
 public:
  std::string count = "5";
  std::string interval = "1";
  std::vector<std::string> events;  // "progress: ...", "status: ...", "report", "repaint"
  std::vector<std::string> progress;
  std::vector<std::string> status;
  ReportContent last_report;
  int reports = 0;
  int repaints = 0;

  MonitorView view() {
    MonitorView v;
    v.set_progress = [this](const std::string& text) {
      progress.push_back(text);
      events.push_back("progress: " + text);
    };
    v.set_status = [this](const std::string& text) {
      status.push_back(text);
      events.push_back("status: " + text);
    };
    v.show_report = [this](const ReportContent& content) {
      last_report = content;
      ++reports;
      events.push_back("report");
    };
    v.repaint = [this] {
      ++repaints;
      events.push_back("repaint");
    };
    v.out = out_.file();
    return v;
  }

  std::string console() { return out_.text(); }
  // The plan the entries give, as the window reads them when a run starts.
  RunPlan plan() const { return plan_from_entry_texts(count, interval); }

 private:
  MemoryFile out_;
};
