#include "app/repaint.h"

#include "app/app_state.h"
#include "app/monitor_window.h"
#include "toolkit/render/frame.h"

namespace {

template <typename Widget>
void paint_into(Widget* widget, Drawable target) {
  if (!widget) return;
  widget->common.window = target;
  paint(*widget);
}

// In the table's order: a later row paints over an earlier one.
void paint_widgets(Drawable target) {
  for (MonitorWidget& widget : ui.widgets) {
    std::visit([target](auto* w) { paint_into(w, target); }, widget);
  }
}

}  // namespace

void repaint_all() { repaint_frame(app_display, app_window, app_background_pixel, paint_widgets); }
