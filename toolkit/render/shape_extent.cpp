/*
 * Finds how far a box's drawing reaches by joining the box and its outline with the smooth shape's
 * ink while rounding is active.
 */
#include "toolkit/render/shape_extent.h"

#include "toolkit/render/rounded_look.h"
#include "toolkit/render/smooth_rect.h"

namespace {
constexpr int outline_reach = 2;
}

PixelRect shape_extent(const PixelRect& box, double opacity) {
  const PixelRect plain = grown(box, outline_reach, outline_reach, outline_reach, outline_reach);
  if (!rounded_active()) return plain;
  const RoundedLook& look = rounded_look();
  PixelRect ink = smooth_rect_ink(box.width(), box.height(), look.shadow_offset, look.shadow_blur,
                                  opacity * look.shadow_opacity);
  // The ink is relative to the box's own corner, so it moves to the box's position before the two
  // are joined.
  ink = {ink.x0 + box.x0, ink.y0 + box.y0, ink.x1 + box.x0, ink.y1 + box.y0};
  return bounding(plain, ink);
}
