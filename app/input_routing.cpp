#include "app/input_routing.h"

#include <array>

#include "app/monitor_window.h"
#include "app/repaint.h"

namespace {

std::array<Button*, 4> buttons_in_order() {
  return {ui.sample_button, ui.stop_button, ui.example_button, ui.selftest_button};
}

}  // namespace

bool route_key(unsigned long keysym, std::string_view typed) {
  bool entry_took_it = false;
  if (ui.keyboard_entry && on_key(*ui.keyboard_entry, keysym, typed)) {
    repaint_all();
    entry_took_it = true;
  }
  // Keys typed into an entry reach the buttons too: Return or space also activates a
  // button focused by an earlier click, since no focus flag is ever cleared.
  for (Button* button : buttons_in_order()) {
    if (on_key(*button, keysym)) {
      repaint_all();
      return true;
    }
  }
  if (entry_took_it) return true;
  if (on_key(*ui.zone_graph, keysym) || on_key(*ui.zone_list, keysym)) {
    repaint_all();
    return true;
  }
  return false;
}

bool route_press(int x, int y, int button) {
  for (Button* candidate : buttons_in_order()) {
    if (on_press(*candidate, x, y, button)) return true;
  }
  for (TextEntry* entry : {ui.count_entry, ui.interval_entry}) {
    if (on_press(*entry, x, y, button)) {
      ui.keyboard_entry = entry;
      return true;
    }
  }
  return on_press(*ui.zone_graph, x, y, button) || on_press(*ui.zone_list, x, y, button);
}

bool route_release(int x, int y, int button) {
  for (Button* candidate : buttons_in_order()) {
    if (on_release(*candidate, x, y, button)) return true;
  }
  if (button != 1) return false;
  return on_release(*ui.count_entry, button) || on_release(*ui.interval_entry, button) ||
         on_release(*ui.zone_graph, button);
}

void route_motion(int x, int y) {
  if (ui.count_entry->mouse_selecting) {
    on_drag(*ui.count_entry, x);
  } else if (ui.interval_entry->mouse_selecting) {
    on_drag(*ui.interval_entry, x);
  } else {
    on_motion(*ui.zone_graph, x, y);
  }
}
