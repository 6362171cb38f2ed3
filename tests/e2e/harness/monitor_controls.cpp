#include "tests/e2e/harness/monitor_controls.h"

namespace e2e {

const std::string selftest_report =
    "zone                     cur     min     max  history\n"
    "x86_pkg_temp           41.0C   35.0C   41.0C  ▁▇▅▂█\n"
    "acpitz                 44.0C   41.0C   46.0C  ▇▄▁█▅\n"
    "iwlwifi_1              47.0C   47.0C   53.0C  ▂█▆▃▁\n"
    "nvme                   57.0C   54.0C   59.0C  ▇▄▁█▅\n"
    "4 zone(s) sampled 5 time(s)\n"
    "selftest: ok (4 mock zones x 5 samples)\n";

void set_entry_text(AppWindow& window, Point entry, const std::string& text) {
  window.click(entry.x, entry.y);
  window.press_key("End");
  // The entries hold a few digits; more presses than characters do no harm.
  for (int i = 0; i < 8; ++i) window.press_key("BackSpace");
  window.type_text(text);
}

}  // namespace e2e
