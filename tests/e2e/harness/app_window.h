#pragma once
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "toolkit/render/x_forward.h"

class XvfbServer;

namespace e2e {

// XGetGeometry's view: x, y are the outer corner (border included) relative to the root,
// width and height the inside.
struct WindowGeometry {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
  int border_width = 0;
  bool operator==(const WindowGeometry&) const = default;
};
std::ostream& operator<<(std::ostream& out, const WindowGeometry& geometry);

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Point& point);

// A window capture, three bytes (red, green, blue) per pixel, rows top to bottom.
struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;
  std::uint32_t at(int x, int y) const;  // 0xRRGGBB
  bool empty() const { return rgb.empty(); }
};
// "#rrggbb", for readable failure messages.
std::string rgb_text(std::uint32_t rgb);

// A window property as the server holds it: its type's name, its format (8, 16 or 32;
// 0 when the property is not set) and its items, one per element of that format.
struct WindowProperty {
  std::string type;
  int format = 0;
  std::vector<long> items;
  std::string text() const;  // the items of a format-8 property as bytes
  bool empty() const { return format == 0; }
};

// The harness's own connection to the server and the program's top-level window, seen
// and driven from outside as a user (XTest) and a window manager would. All coordinates
// are window coordinates, the ones the program's events carry.
class AppWindow {
 public:
  AppWindow() = default;
  AppWindow(const AppWindow&) = delete;
  AppWindow& operator=(const AppWindow&) = delete;
  ~AppWindow();

  // ---- Finding the window ----
  // Connects and starts watching the root for mapped children; call before the launch.
  bool connect(const XvfbServer& server);
  // Waits for a top-level window with this title to be mapped; stops early when
  // `keep_waiting` says so. Does not report failures itself.
  bool wait_for_map(const std::string& title, std::chrono::milliseconds timeout,
                    const std::function<bool()>& keep_waiting);
  bool found() const { return window_ != 0; }
  Display* display() const { return display_; }
  Window id() const { return window_; }
  // For a connection whose server is gone: it is left open, since closing it would
  // talk to the dead server (libX11 then unlocks a mutex it never locked).
  void abandon_connection() { display_ = nullptr; }

  // ---- Reading the window ----
  std::string title() const;
  // Still there and mapped.
  bool viewable() const;
  WindowGeometry geometry() const;
  Point origin_on_root() const;
  // The union of the event masks selected on the window (the harness selects none).
  long event_mask() const;
  std::vector<std::string> wm_protocols() const;
  // Names of all properties set on the window, sorted.
  std::vector<std::string> property_names() const;
  WindowProperty property(const std::string& name) const;
  // The names of the atoms of an ATOM-typed property, such as _NET_WM_STATE.
  std::vector<std::string> atom_names(const std::string& property_name) const;
  // 0xRRGGBB at a window coordinate; fails the test when it cannot be read.
  std::uint32_t pixel(int x, int y) const;
  bool wait_for_pixel(int x, int y, std::uint32_t rgb,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;
  RgbImage capture() const;

  // ---- Pointer ----
  void move_to(int x, int y);
  void press_button(int button = 1);
  void release_button(int button = 1);
  void click(int x, int y, int button = 1);
  void drag(int from_x, int from_y, int to_x, int to_y, int button = 1);

  // ---- Keyboard (each sets the input focus to the window first) ----
  void focus();
  // Gives the input focus to the root window, as a window manager does when the desktop
  // gets it: the program's window sees a FocusOut. While the pointer is over the window,
  // keys still reach it, and X sends it a FocusIn (detail NotifyPointer) to say so.
  void focus_elsewhere();
  // Plain text; upper case and shifted punctuation hold Shift; "\n" is Return, "\t" Tab.
  void type_text(const std::string& text);
  // One key with modifiers: "Return", "BackSpace", "ctrl+a", "shift+Left", "ctrl+shift+End".
  void press_key(const std::string& combo);

  // ---- What other clients do to it ----
  // Destroys the window, as a session tool (xdotool windowclose) does.
  void destroy();
  // Resizes it, as a window manager or a user through one would.
  void resize(int width, int height);

  // ---- Window-manager messages ----
  void send_delete_request();
  // A ClientMessage of `message_type` whose first data word is the atom `first_word`.
  void send_client_message(const std::string& message_type, const std::string& first_word);
  // Sends _NET_WM_PING as a window manager does; true when the program sent it back to
  // the root within the time-out.
  bool ping(std::chrono::milliseconds timeout = std::chrono::seconds(5));

 private:
  void tap_keysym(unsigned long keysym, const std::vector<unsigned long>& modifiers);
  void sync() const;

  Display* display_ = nullptr;
  Window window_ = 0;
};

}  // namespace e2e
