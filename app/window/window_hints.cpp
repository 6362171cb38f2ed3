/*
 * Works out, as plain values and without calling the X server, what the window tells window
 * managers and how their messages are sorted; x_window.cpp does the sending and receiving.
 */
#include "app/window/window_hints.h"

#include <unistd.h>

#include <climits>

NormalSizeHints normal_size_hints(const WindowBox& box, bool size_from_user) {
  NormalSizeHints hints;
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
    // Images are square, so one of size 16 adds 2 + 256 = 258 items.
    items.insert(items.end(), image.argb, image.argb + image.size * image.size);
  }
  return items;
}

ClientMessageKind client_message_kind(unsigned long message_type, unsigned long first_word,
                                      const ProtocolAtoms& atoms) {
  // Tested before the message type, which a close request need not match.
  if (first_word == atoms.wm_delete_window) return ClientMessageKind::close;
  if (message_type == atoms.wm_protocols && first_word == atoms.net_wm_ping) {
    return ClientMessageKind::ping;
  }
  return ClientMessageKind::other;
}

std::string client_machine_name() {
  // The zeroed array and the length one short of it keep a final zero byte even if the name is cut
  // off.
  char name[HOST_NAME_MAX + 1] = {};
  if (gethostname(name, sizeof name - 1) != 0) return {};
  return name;
}
