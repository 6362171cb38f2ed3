#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "toolkit/options/option_values.h"

struct CommonOptions;
struct Theme;

// What the top-level window is and tells window managers and taskbars, decided without a
// server; x_window.cpp makes the Xlib calls.

/* Fixed values */
inline constexpr const char* window_title = "heatstrip - util_corvid";
inline constexpr const char* window_class_name = "heatstrip";
inline constexpr const char* window_class = "Heatstrip";
inline constexpr int default_window_x = 20;
inline constexpr int default_window_y = 20;
inline constexpr int default_window_width = 960;
inline constexpr int default_window_height = 680;
inline constexpr int window_border_width = 1;
// The smallest --geometry: no window manager may shrink the window below it.
inline constexpr int window_min_width = geometry_min_width;
inline constexpr int window_min_height = geometry_min_height;
// KeyPress, ButtonPress, ButtonRelease, LeaveWindow, PointerMotion, Exposure,
// StructureNotify, FocusChange.
inline constexpr long window_event_mask = 0x22806D;

/* Place, size and background */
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

/* Size hints */
// The bits of WM_NORMAL_HINTS' flags (ICCCM 4.1.2.3), as Xutil.h numbers them.
namespace size_hint_flag {
inline constexpr long user_position = 1L << 0;
inline constexpr long user_size = 1L << 1;
inline constexpr long program_position = 1L << 2;
inline constexpr long program_size = 1L << 3;
inline constexpr long min_size = 1L << 4;
}  // namespace size_hint_flag

struct NormalSizeHints {
  long flags = 0;
  WindowBox box;
  int min_width = 0;
  int min_height = 0;
  friend bool operator==(const NormalSizeHints&, const NormalSizeHints&) = default;
};

// The window's place and size as the program chose them; the size counts as the user's
// when --geometry gave it (and --fullscreen did not override it), so that window
// managers keep the documented size instead of placing by their own rules.
NormalSizeHints normal_size_hints(const WindowBox& box, bool size_from_user);

/* Icon */
// The project's icon (packaging/heatstrip.svg) as the window shows it to window managers
// and taskbars, rasterised at build time (cmake/icon_pixels.cmake).
struct IconImage {
  int size = 0;                         // size x size pixels
  const std::uint32_t* argb = nullptr;  // 0xAARRGGBB, not premultiplied, rows top to bottom
};

// Smallest first: 16, 32 and 48 pixels square.
const std::vector<IconImage>& app_icon_images();

// _NET_WM_ICON: for each image its width, its height, then its pixels.
std::vector<unsigned long> net_wm_icon(const std::vector<IconImage>& images);

/* The window manager's messages */
// What a ClientMessage to the window asks for.
enum class ClientMessageKind { close, ping, other };
struct ProtocolAtoms {
  unsigned long wm_protocols = 0;
  unsigned long wm_delete_window = 0;
  unsigned long net_wm_ping = 0;
};
// A close request is any message whose first word is WM_DELETE_WINDOW; a ping is the
// WM_PROTOCOLS message whose first word is _NET_WM_PING.
ClientMessageKind client_message_kind(unsigned long message_type, unsigned long first_word,
                                      const ProtocolAtoms& atoms);

// The host name for WM_CLIENT_MACHINE (with _NET_WM_PID it names the process to kill
// for a window that stopped answering); empty when the system gives none.
std::string client_machine_name();
