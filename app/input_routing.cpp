#include "app/input_routing.h"

#include "app/monitor_window.h"
#include "app/repaint.h"

namespace {

// Offers the event to every widget of that type, in the table's order, until one takes it.
template <typename Widget, typename Offer>
bool first_to_take(Offer offer) {
  for (MonitorWidget& slot : ui.widgets) {
    if (Widget** widget = std::get_if<Widget*>(&slot); widget && offer(**widget)) return true;
  }
  return false;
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
  if (first_to_take<Button>([&](Button& button) { return on_key(button, keysym); })) {
    repaint_all();
    return true;
  }
  if (entry_took_it) return true;
  if (first_to_take<Graph>([&](Graph& graph) { return on_key(graph, keysym); }) ||
      first_to_take<ListView>([&](ListView& list) { return on_key(list, keysym); })) {
    repaint_all();
    return true;
  }
  return false;
}

bool route_press(int x, int y, int button) {
  if (first_to_take<Button>([&](Button& candidate) { return on_press(candidate, x, y, button); })) {
    return true;
  }
  if (first_to_take<TextEntry>([&](TextEntry& entry) {
        if (!on_press(entry, x, y, button)) return false;
        ui.keyboard_entry = &entry;
        return true;
      })) {
    return true;
  }
  return first_to_take<Graph>([&](Graph& graph) { return on_press(graph, x, y, button); }) ||
         first_to_take<ListView>([&](ListView& list) { return on_press(list, x, y, button); });
}

bool route_release(int x, int y, int button) {
  if (first_to_take<Button>([&](Button& candidate) { return on_release(candidate, x, y, button); })) {
    return true;
  }
  if (button != 1) return false;
  return first_to_take<TextEntry>([&](TextEntry& entry) { return on_release(entry, button); }) ||
         first_to_take<Graph>([&](Graph& graph) { return on_release(graph, button); });
}

void route_motion(int x, int y) {
  // A drag-selecting entry follows the pointer; otherwise the graph hovers and pans.
  if (first_to_take<TextEntry>([&](TextEntry& entry) {
        if (!entry.mouse_selecting) return false;
        on_drag(entry, x);
        return true;
      })) {
    return;
  }
  first_to_take<Graph>([&](Graph& graph) {
    on_motion(graph, x, y);
    return true;
  });
}

bool route_leave() {
  bool hovered = false;
  first_to_take<Graph>([&](Graph& graph) {
    hovered = on_leave(graph) || hovered;
    return false;
  });
  return hovered;
}
