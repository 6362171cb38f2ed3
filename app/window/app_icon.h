#pragma once
#include <cstdint>
#include <vector>

// The project's icon (packaging/heatstrip.svg) as the window shows it to window managers
// and taskbars, rasterised at build time.
struct IconImage {
  int size = 0;                     // size x size pixels
  const std::uint32_t* argb = nullptr;  // 0xAARRGGBB, not premultiplied, rows top to bottom
};

// Smallest first: 16, 32 and 48 pixels square.
const std::vector<IconImage>& app_icon_images();
