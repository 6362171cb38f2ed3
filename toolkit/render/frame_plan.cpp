/*
 * Collects the clipped rectangles of the changed widgets, then chooses between painting them
 * singly, painting their bounding box, or painting the whole window.
 */
#include "toolkit/render/frame_plan.h"

#include <algorithm>

FramePlan plan_frame(const std::vector<WidgetChange>& changes, const PixelRect& window) {
  std::vector<PixelRect> parts;
  auto add = [&](const PixelRect& r) {
    if (!r.empty() && std::find(parts.begin(), parts.end(), r) == parts.end()) parts.push_back(r);
  };
  for (const WidgetChange& change : changes) {
    if (!change.changed) continue;
    if (change.parts.empty()) {
      // Old and new extents become one box, so a moved widget is also erased where it was.
      add(bounding(intersection(change.before, window), intersection(change.now, window)));
    } else {
      for (const PixelRect& part : change.parts) add(intersection(part, window));
    }
  }
  PixelRect damage;
  long covered = 0;
  for (const PixelRect& part : parts) {
    damage = bounding(damage, part);
    covered += part.area();
  }
  // Two 10x10 parts in opposite corners of a 100x100 box cover 200 of 10000 and stay separate;
  // side by side they fill their box and become one.
  if (int(parts.size()) > most_frame_parts || 2 * covered > damage.area()) {
    covered = damage.area();
    parts = {damage};
  }
  if (covered > full_frame_share * double(window.area())) return {true, window, {window}};
  if (damage.empty()) parts.clear();
  return {false, damage, parts};
}
