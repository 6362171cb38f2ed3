#pragma once
#include <vector>

#include "toolkit/render/pixel_rect.h"

// Which part of the window a frame repaints (pure).

struct WidgetChange {
  PixelRect before;  // its extent in the last frame
  PixelRect now;     // its extent in this one
  bool changed = false;
  // When not empty: every pixel the change can alter lies in these (a hovered graph's old
  // and new crosshair and read-out), so the rest of before and now needs no repaint.
  std::vector<PixelRect> parts;
};

struct FramePlan {
  bool full = false;  // paint everything
  PixelRect damage;   // otherwise only this; nothing at all when empty
  // The damage as the few rectangles it is made of (just `damage` when they would not
  // save much); only their pixels are painted and shown.
  std::vector<PixelRect> parts;
};

// A damage above this share of the window costs about what a whole frame does.
inline constexpr double full_frame_share = 0.6;
// Rectangles worth painting one by one; more of them, or rectangles that fill most of
// their bounding rectangle anyway, are painted as that one rectangle.
inline constexpr int most_frame_parts = 16;

// The pixels a changed widget covered or covers now, over all changed widgets, within the
// window; the whole frame when that is most of the window.
FramePlan plan_frame(const std::vector<WidgetChange>& changes, const PixelRect& window);
