#include "tests/e2e/harness/monitor_controls.h"

#include "tests/support/synthetic_reports.h"

namespace e2e {

const std::string& selftest_report = synthetic_reports::selftest_report;

void set_entry_text(AppWindow& window, Point entry, const std::string& text) {
  window.click(entry.x, entry.y);
  window.press_key("End");
  // The entries hold a few digits; more presses than characters do no harm.
  for (int i = 0; i < 8; ++i) window.press_key("BackSpace");
  window.type_text(text);
}

}  // namespace e2e
