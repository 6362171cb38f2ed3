#include "app/window/input_routing.h"

#include <optional>

#include "app/window/keyboard_focus.h"
#include "app/window/monitor_window.h"

namespace {

// Offers the event to every widget of that type, in the table's order, until one takes it.
template <typename Widget, typename Offer>
bool first_to_take(Offer offer) {
  for (MonitorWidget& slot : ui.widgets) {
    if (Widget** widget = std::get_if<Widget*>(&slot); widget && offer(**widget)) return true;
  }
  return false;
}

// The widgets keep a focus flag each, which draws the ring and the caret and lets keys
// in; only the focused widget of a focused window may have it set. True when a flag
// changed.
bool apply_focus_flags() {
  bool changed = false;
  for (int row = 0; row < widget_count; ++row) {
    WidgetCommon& common = common_of(ui.widgets[row]);
    const unsigned char wanted = row == ui.focus_row && ui.window_focused ? 1 : 0;
    changed = changed || common.focused != wanted;
    common.focused = wanted;
  }
  return changed;
}

// A hitting press sets the widget's own flag; the flags of every other widget are clear
// beforehand, so a set flag off the focus row marks the widget that takes the focus.
void take_focus_from_press() {
  const int focus_before = ui.focus_row;
  for (int row = 0; row < widget_count; ++row) {
    if (row != focus_before && common_of(ui.widgets[row]).focused) ui.focus_row = row;
  }
}

bool key_to_focused_widget(unsigned long keysym, std::string_view typed) {
  if (ui.focus_row < 0) return false;
  return std::visit(
      [&](auto* widget) {
        using Widget = std::remove_pointer_t<decltype(widget)>;
        if constexpr (std::is_same_v<Widget, TextEntry>) {
          return on_key(*widget, keysym, typed);
        } else if constexpr (std::is_same_v<Widget, Label>) {
          return false;
        } else {
          return on_key(*widget, keysym);
        }
      },
      ui.widgets[ui.focus_row]);
}

}  // namespace

bool route_key(unsigned long keysym, std::string_view typed, bool shift) {
  // A key arrived, so the window has the keyboard, whatever focus events said.
  ui.window_focused = true;
  bool changed = apply_focus_flags();
  if (std::optional<bool> backwards = focus_move_backwards(keysym, shift)) {
    ui.focus_row = next_focus_row(ui.focus_row, *backwards, [](int row) {
      const WidgetCommon& common = common_of(ui.widgets[row]);
      return common.visible && common.enabled;
    });
    return apply_focus_flags() || changed;
  }
  // A key the focused widget does not use goes nowhere else.
  return key_to_focused_widget(keysym, typed) || changed;
}

bool route_press(int x, int y, int button) {
  const int focus_before = ui.focus_row;
  const bool consumed = [&] {
    if (first_to_take<Button>([&](Button& b) { return on_press(b, x, y, button); })) return true;
    if (first_to_take<TextEntry>([&](TextEntry& e) { return on_press(e, x, y, button); })) {
      return true;
    }
    return first_to_take<Graph>([&](Graph& graph) { return on_press(graph, x, y, button); }) ||
           first_to_take<ListView>([&](ListView& list) { return on_press(list, x, y, button); });
  }();
  take_focus_from_press();
  const bool flags_changed = apply_focus_flags();
  return consumed || flags_changed || ui.focus_row != focus_before;
}

bool route_release(int x, int y, int button) {
  if (first_to_take<Button>([&](Button& candidate) { return on_release(candidate, x, y, button); })) {
    return true;
  }
  if (button != 1) return false;
  return first_to_take<TextEntry>([&](TextEntry& entry) { return on_release(entry, button); }) ||
         first_to_take<Graph>([&](Graph& graph) { return on_release(graph, button); });
}

bool route_motion(int x, int y) {
  bool changed = false;
  // A drag-selecting entry follows the pointer; otherwise the graph hovers and pans.
  if (first_to_take<TextEntry>([&](TextEntry& entry) {
        if (!entry.mouse_selecting) return false;
        const int caret = entry.caret, scroll = entry.scroll_x;
        on_drag(entry, x);
        changed = entry.caret != caret || entry.scroll_x != scroll;
        return true;
      })) {
    return changed;
  }
  first_to_take<Graph>([&](Graph& graph) {
    const double start = graph.view_start;
    on_motion(graph, x, y);
    changed = graph.view_start != start;
    return true;
  });
  return changed;
}

void route_leave() {
  first_to_take<Graph>([](Graph& graph) {
    on_leave(graph);
    return false;
  });
}

bool route_window_focus(bool focused) {
  ui.window_focused = focused;
  return apply_focus_flags();
}
