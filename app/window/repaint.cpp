#include "app/window/repaint.h"

#include <variant>
#include <vector>

#include "app/app_state.h"
#include "app/window/monitor_window.h"
#include "toolkit/render/frame.h"

namespace {

void paint_widget(const MonitorWidget& widget, Drawable target) {
  std::visit(
      [target](auto* w) {
        if (w) paint(*w, target);
      },
      widget);
}

}  // namespace

// In the table's order: a later row paints over an earlier one.
void paint_monitor_widgets(Drawable target) {
  for (const MonitorWidget& widget : ui.widgets) paint_widget(widget, target);
}

std::vector<FramePainter> monitor_painters() {
  std::vector<FramePainter> painters;
  painters.reserve(widget_count);
  for (const MonitorWidget& widget : ui.widgets) {
    const PixelRect reach = std::visit([](auto* w) { return w ? paint_reach(*w) : PixelRect{}; }, widget);
    painters.push_back({reach, [&widget](Drawable target) { paint_widget(widget, target); }});
  }
  return painters;
}

void repaint_all() {
  // Until its first Expose the window shows nothing, and that Expose has the whole window
  // painted, as nothing can answer it yet: a frame made sooner would be made twice.
  if (!presented) return;
  repaint_frame(app_display, app_window, app_background_pixel, monitor_painters());
}
