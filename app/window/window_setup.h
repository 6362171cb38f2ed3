#pragma once
#include <cstdint>
#include <functional>
#include <optional>

struct CommonOptions;
struct Theme;

/* Decisions behind the top-level window, free of X types */
// What the command line asks of the window.
struct WindowRequest {
  bool fullscreen = false;
  int width = 0;  // 0: the default size
  int height = 0;
};
WindowRequest window_request(const CommonOptions& options);

struct WindowBox {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  friend bool operator==(const WindowBox&, const WindowBox&) = default;
};

// Fullscreen covers the screen inside the 1-pixel border; otherwise the default place with
// the requested size, 0 meaning the default size.
WindowBox window_box(bool fullscreen, int width, int height, int screen_width, int screen_height);

// A colour request in the 16-bit channels of the X protocol.
struct ColorRequest16 {
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  friend bool operator==(const ColorRequest16&, const ColorRequest16&) = default;
};

// The theme's background with each 8-bit channel times 257; nothing without a theme.
std::optional<ColorRequest16> background_request(const Theme* theme);

// Allocates the theme's background; white without a theme or when `allocate` fails.
using AllocatePixel = std::function<std::optional<unsigned long>(ColorRequest16)>;
unsigned long background_pixel(const Theme* theme, unsigned long white_pixel,
                               const AllocatePixel& allocate);
