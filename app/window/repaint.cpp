#include "app/window/repaint.h"

#include <type_traits>
#include <variant>
#include <vector>

#include "app/app_state.h"
#include "app/window/monitor_window.h"
#include "toolkit/render/frame.h"
#include "toolkit/widgets/painted_state.h"

namespace {

template <typename Widget>
void paint_into(Widget* widget, Drawable target) {
  if (!widget) return;
  widget->common.window = target;
  paint(*widget);
}

// Each row's widget as the last frame painted it.
using PaintedWidget = std::variant<PaintedState<Label>, PaintedState<Graph>, PaintedState<ListView>,
                                   PaintedState<TextEntry>, PaintedState<Button>>;
PaintedWidget painted[widget_count];

template <typename Widget>
FrameWidget frame_widget(Widget* widget, PaintedWidget& last) {
  if (!widget) return {};
  if (!std::holds_alternative<PaintedState<Widget>>(last)) last = PaintedState<Widget>{};
  PaintedState<Widget>& state = std::get<PaintedState<Widget>>(last);
  const bool changed = state.take(*widget);
  return {state.extent(), changed, [widget](Drawable target) { paint_into(widget, target); },
          state.content(), state.body_changed(), state.parts()};
}

std::vector<FrameWidget> frame_widgets() {
  std::vector<FrameWidget> frame;
  frame.reserve(widget_count);
  for (int row = 0; row < widget_count; ++row) {
    frame.push_back(std::visit([row](auto* w) { return frame_widget(w, painted[row]); }, ui.widgets[row]));
  }
  return frame;
}

}  // namespace

// In the table's order: a later row paints over an earlier one.
void paint_monitor_widgets(Drawable target) {
  for (MonitorWidget& widget : ui.widgets) {
    std::visit([target](auto* w) { paint_into(w, target); }, widget);
  }
}

void repaint_all() {
  repaint_frame(app_display, app_window, app_background_pixel, frame_widgets());
}
