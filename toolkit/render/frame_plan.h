#pragma once
#include <vector>

#include "toolkit/render/pixel_rect.h"

// Which part of the window a frame repaints (pure).

struct WidgetChange {
  PixelRect before;  // its extent in the last frame
  PixelRect now;     // its extent in this one
  bool changed = false;
};

struct FramePlan {
  bool full = false;  // paint everything
  PixelRect damage;   // otherwise only this; nothing at all when empty
};

// A damage above this share of the window costs about what a whole frame does.
inline constexpr double full_frame_share = 0.6;

// The pixels a changed widget covered or covers now, over all changed widgets, within the
// window; the whole frame when that is most of the window.
FramePlan plan_frame(const std::vector<WidgetChange>& changes, const PixelRect& window);
