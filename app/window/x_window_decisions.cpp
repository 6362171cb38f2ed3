/*
 * Decides the window's place, background colour, size hints, icon data and message kinds from
 * plain values, so nothing here needs a connection to an X server. The command line's options
 * become a WindowRequest, whose size feeds window_box, and the resulting box goes into the size
 * hints. Colour allocation is passed in as a callback, and atoms arrive as numbers.
 */
#include "app/window/x_window_decisions.h"

#include <unistd.h>

#include <climits>

#include "toolkit/options/common_options.h"
#include "toolkit/render/theme.h"

// [SECTION] Place, size and background

WindowRequest window_request(const CommonOptions& options) {
  return {options.fullscreen, options.width, options.height};
}

WindowBox window_box(bool fullscreen, int width, int height, int screen_width, int screen_height) {
  // X draws a window's border outside its width and height, so a 1920 x 1080 screen gets 1918 x
  // 1078 plus one border pixel on every side.
  if (fullscreen) return WindowBox{0, 0, screen_width - 2, screen_height - 2};
  return WindowBox{default_window_x, default_window_y, width ? width : default_window_width,
                   height ? height : default_window_height};
}

std::optional<ColorRequest16> background_request(const Theme* theme) {
  if (!theme) return std::nullopt;
  const Rgb& c = theme->palette[role::background];
  // 257 is 0x101, so the byte is repeated in both halves: 0x21 becomes 0x2121 and 255 becomes
  // 65535, full intensity.
  return ColorRequest16{uint16_t(c.r * 257), uint16_t(c.g * 257), uint16_t(c.b * 257)};
}

unsigned long background_pixel(const Theme* theme, unsigned long white_pixel,
                               const AllocatePixel& allocate) {
  std::optional<ColorRequest16> request = background_request(theme);
  if (!request) return white_pixel;
  return allocate(*request).value_or(white_pixel);
}

// [SECTION] Size hints and icon

NormalSizeHints normal_size_hints(const WindowBox& box, bool size_from_user) {
  NormalSizeHints hints;
  // Exactly one of the two size bits is set: the flags are 22 for a user's size and 28 for the
  // program's.
  hints.flags = size_hint_flag::program_position | size_hint_flag::min_size |
                (size_from_user ? size_hint_flag::user_size : size_hint_flag::program_size);
  hints.box = box;
  hints.min_width = window_min_width;
  hints.min_height = window_min_height;
  return hints;
}

std::vector<unsigned long> net_wm_icon(const std::vector<IconImage>& images) {
  std::vector<unsigned long> items;
  for (const IconImage& image : images) {
    items.push_back(static_cast<unsigned long>(image.size));
    items.push_back(static_cast<unsigned long>(image.size));
    // Xlib takes 32-bit property data as an array of long, even where long has 64 bits, so each
    // pixel fills one item. A 16-pixel image adds 2 + 256 items.
    items.insert(items.end(), image.argb, image.argb + image.size * image.size);
  }
  return items;
}

// [SECTION] The window manager's messages

ClientMessageKind client_message_kind(unsigned long message_type, unsigned long first_word,
                                      const ProtocolAtoms& atoms) {
  if (first_word == atoms.wm_delete_window) return ClientMessageKind::close;
  if (message_type == atoms.wm_protocols && first_word == atoms.net_wm_ping) {
    return ClientMessageKind::ping;
  }
  return ClientMessageKind::other;
}

std::string client_machine_name() {
  char name[HOST_NAME_MAX + 1] = {};
  // The last byte is left out of the length and stays zero, so the name is terminated even if it
  // was cut short.
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}
