#include "app/repaint.h"

#include "app/app_state.h"
#include "app/monitor_layout.h"
#include "app/monitor_window.h"
#include "toolkit/render/frame.h"

namespace {

namespace layout = monitor_layout;

constexpr ClearArea as_clear_area(const WidgetBox& box) {
  return {box.x, box.y, box.width, box.height};
}

// Labels paint only their text and entries may shrink: these boxes are cleared first.
constexpr ClearArea changing_areas[] = {
    as_clear_area(layout::progress), as_clear_area(layout::status),
    as_clear_area(layout::footer),   as_clear_area(layout::count),
    as_clear_area(layout::interval),
};

template <typename Widget>
void paint_if_built(Widget* widget) {
  if (widget) paint(*widget);
}

void paint_widgets() {
  paint_if_built(ui.heading_label);
  paint_if_built(ui.progress_label);
  paint_if_built(ui.status_label);
  paint_if_built(ui.zone_graph);
  paint_if_built(ui.zone_list);
  paint_if_built(ui.count_label);
  paint_if_built(ui.count_entry);
  paint_if_built(ui.interval_label);
  paint_if_built(ui.interval_entry);
  paint_if_built(ui.hint_label);
  paint_if_built(ui.sample_button);
  paint_if_built(ui.stop_button);
  paint_if_built(ui.example_button);
  paint_if_built(ui.selftest_button);
  paint_if_built(ui.footer_label);
}

}  // namespace

void repaint_all() { repaint_frame(app_display, app_window, changing_areas, paint_widgets); }
