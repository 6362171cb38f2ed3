#pragma once
#include <string>
#include <vector>

#include "app/window/app_icon.h"
#include "app/window/window_setup.h"
#include "toolkit/options/option_values.h"

/* What the window tells window managers and taskbars, decided without a server */

inline constexpr const char* window_class_name = "heatstrip";
inline constexpr const char* window_class = "Heatstrip";
// The smallest --geometry: no window manager may shrink the window below it.
inline constexpr int window_min_width = geometry_min_width;
inline constexpr int window_min_height = geometry_min_height;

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

// _NET_WM_ICON: for each image its width, its height, then its pixels.
std::vector<unsigned long> net_wm_icon(const std::vector<IconImage>& images);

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
