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

void paint_widgets(Drawable target) {
  paint_into(ui.heading_label, target);
  paint_into(ui.progress_label, target);
  paint_into(ui.status_label, target);
  paint_into(ui.zone_graph, target);
  paint_into(ui.zone_list, target);
  paint_into(ui.count_label, target);
  paint_into(ui.count_entry, target);
  paint_into(ui.interval_label, target);
  paint_into(ui.interval_entry, target);
  paint_into(ui.hint_label, target);
  paint_into(ui.sample_button, target);
  paint_into(ui.stop_button, target);
  paint_into(ui.example_button, target);
  paint_into(ui.selftest_button, target);
  paint_into(ui.footer_label, target);
}

}  // namespace

void repaint_all() { repaint_frame(app_display, app_window, app_background_pixel, paint_widgets); }
