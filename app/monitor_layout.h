#pragma once

// Fixed boxes of the monitor window, laid out for 960 x 680 with 20-pixel margins;
// nothing moves when the window is resized.
struct WidgetBox {
  int x, y, width, height;
};

namespace monitor_layout {
//                              x    y    width height
constexpr WidgetBox heading    {20,  12,  920,  26};
constexpr WidgetBox progress   {20,  40,  920,  26};
constexpr WidgetBox status     {20,  68,  920,  26};
constexpr WidgetBox graph      {20,  100, 920,  175};
constexpr WidgetBox list       {20,  285, 920,  195};
constexpr WidgetBox count_text {20,  495, 90,   34};
constexpr WidgetBox count      {110, 495, 55,   34};
constexpr WidgetBox interval_text{185, 495, 90, 34};
constexpr WidgetBox interval   {275, 495, 55,   34};
constexpr WidgetBox hint       {345, 495, 595,  34};
constexpr WidgetBox sample     {20,  545, 180,  34};
constexpr WidgetBox stop       {210, 545, 100,  34};
constexpr WidgetBox example    {320, 545, 220,  34};
constexpr WidgetBox selftest   {550, 545, 220,  34};
constexpr WidgetBox footer     {20,  600, 920,  28};
}  // namespace monitor_layout
