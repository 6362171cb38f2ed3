#include "toolkit/render/frame_plan.h"

FramePlan plan_frame(const std::vector<WidgetChange>& changes, const PixelRect& window) {
  PixelRect damage;
  for (const WidgetChange& change : changes) {
    if (!change.changed) continue;
    damage = bounding(damage, bounding(intersection(change.before, window),
                                       intersection(change.now, window)));
  }
  if (damage.area() > full_frame_share * double(window.area())) return {true, window};
  return {false, damage};
}
