#pragma once
#include "toolkit/render/pixel_rect.h"

// Every pixel a box primitive can touch when it draws the box `box` (right and bottom
// exclusive) with the caller's shadow opacity: the smooth shape with its shadow while
// rounding is active, otherwise the box with its outline (drawn on the right and bottom
// edges too, up to two pixels wide).
PixelRect shape_extent(const PixelRect& box, double opacity);
