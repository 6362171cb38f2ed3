/*
 * Decides the window's place, size and background from the options, screen and theme;
 * create_app_window hands the results to X.
 */
#include "app/window/window_setup.h"

#include "app/app_state.h"
#include "toolkit/options/common_options.h"
#include "toolkit/render/theme.h"

WindowRequest window_request(const CommonOptions& options) {
  return {options.fullscreen, options.width, options.height};
}

WindowBox window_box(bool fullscreen, int width, int height, int screen_width, int screen_height) {
  // A 1920 by 1080 screen gives 1918 by 1078, leaving a pixel of border on each side.
  if (fullscreen) return WindowBox{0, 0, screen_width - 2, screen_height - 2};
  // Width and height fall back to their defaults independently.
  return WindowBox{default_window_x, default_window_y, width ? width : default_window_width,
                   height ? height : default_window_height};
}

std::optional<ColorRequest16> background_request(const Theme* theme) {
  if (!theme) return std::nullopt;
  const Rgb& c = theme->palette[role::background];
  // Times 257 maps 255 to 65535, the full 16-bit range, and a shift right by 8 gives the channel
  // back.
  return ColorRequest16{uint16_t(c.r * 257), uint16_t(c.g * 257), uint16_t(c.b * 257)};
}

unsigned long background_pixel(const Theme* theme, unsigned long white_pixel,
                               const AllocatePixel& allocate) {
  std::optional<ColorRequest16> request = background_request(theme);
  if (!request) return white_pixel;
  return allocate(*request).value_or(white_pixel);
}
