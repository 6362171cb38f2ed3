#pragma once
#include <string>

#include "tests/e2e/harness/app_window.h"

// The monitor window's controls where a user finds them, and the self-test's fixed report.
namespace e2e {

// ---- Where to click (the middle of each control) ----
namespace monitor_controls {
constexpr Point count_entry{137, 512};
constexpr Point interval_entry{302, 512};
constexpr Point sample_now{110, 562};
constexpr Point stop{260, 562};
constexpr Point example_data{430, 562};
constexpr Point selftest{660, 562};
}  // namespace monitor_controls

// ---- Using them ----
// Replaces the text of the entry at `entry` with `text`: a click hands it the keyboard,
// End and BackSpaces empty it. Types no Return, which would press a button too.
void set_entry_text(AppWindow& window, Point entry, const std::string& text);

// ---- What the self-test prints, every time ----
extern const std::string& selftest_report;

}  // namespace e2e
