/*
 * Watches and drives another program's top-level window over a separate X connection. The
 * connection has to be made before the program starts, because the window is recognised by the map
 * event it causes on the root; the id taken from that event then serves the later reads and
 * actions. Reads go straight to the X server, while pointer and key input is injected through
 * XTEST in root coordinates. Requests that change something end in a sync, so the server has
 * processed them on return, though the program may not yet have reacted. Many reads and actions
 * that cannot be done record a gtest failure and return a zero or empty value instead of aborting.
 */
#include "tests/e2e/harness/app_window.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>

#include <algorithm>
#include <bit>
#include <cstdio>
#include <ostream>
#include <thread>

#include "tests/support/xvfb_server.h"

namespace e2e {
namespace {

// Moves the masked bits down to bit 0, then fits them to 8 bits. Wide channels keep their top 8
// bits; narrow ones are scaled so that full intensity becomes 255. With the 5-bit mask 0xf800, a
// value of 31 gives 255 and 16 gives 16 * 255 / 31 = 131.
std::uint32_t channel_to_8_bits(unsigned long pixel, unsigned long mask) {
  // Without this, countr_zero would return the full width of the type, and shifting by that much
  // is undefined.
  if (mask == 0) return 0;
  int shift = std::countr_zero(mask);
  int bits = std::popcount(mask);
  unsigned long value = (pixel & mask) >> shift;
  if (bits >= 8) return static_cast<std::uint32_t>(value >> (bits - 8));
  return static_cast<std::uint32_t>(value * 255 / ((1ul << bits) - 1));
}

// Takes the channel layout from the visual, so tests compare the same 0xRRGGBB at any true-colour
// depth: 0xf800 under 5-6-5 masks becomes 0xff0000.
std::uint32_t pixel_to_rgb(unsigned long pixel, const Visual* visual) {
  return channel_to_8_bits(pixel, visual->red_mask) << 16 |
         channel_to_8_bits(pixel, visual->green_mask) << 8 |
         channel_to_8_bits(pixel, visual->blue_mask);
}

std::string atom_name(Display* display, Atom atom) {
  char* name = XGetAtomName(display, atom);
  std::string text = name ? name : "";
  if (name) XFree(name);
  return text;
}

// Xlib allocates the name, so it is copied and freed here. A window without a name gives an empty
// string.
std::string fetch_name(Display* display, Window window) {
  char* name = nullptr;
  if (!XFetchName(display, window, &name) || !name) return {};
  std::string text = name;
  XFree(name);
  return text;
}

// The character a printable byte types, as a keysym (Latin-1 keysyms equal the code).
KeySym keysym_for_char(char c) {
  if (c == '\n') return XK_Return;
  if (c == '\t') return XK_Tab;
  // Bytes from 0x80 up fail this test whether char is signed or not, so each byte of a multi-byte
  // UTF-8 character is refused.
  if (c >= 0x20 && c < 0x7f) return static_cast<KeySym>(c);
  return NoSymbol;
}

// Matches lower-case names only and picks the left-hand key. NoSymbol tells press_key that the
// name is unknown.
KeySym modifier_keysym(const std::string& name) {
  if (name == "shift") return XK_Shift_L;
  if (name == "ctrl" || name == "control") return XK_Control_L;
  if (name == "alt") return XK_Alt_L;
  return NoSymbol;
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const WindowGeometry& g) {
  return out << g.width << "x" << g.height << " at (" << g.x << ", " << g.y << "), border "
             << g.border_width;
}

std::ostream& operator<<(std::ostream& out, const Point& point) {
  return out << "(" << point.x << ", " << point.y << ")";
}

std::string rgb_text(std::uint32_t rgb) {
  // Room for '#', six digits and the terminator; the mask below keeps the number to six digits.
  char text[8];
  std::snprintf(text, sizeof text, "#%06x", static_cast<unsigned>(rgb & 0xffffff));
  return text;
}

// x must be in 0..width-1 and y in 0..height-1; nothing checks this. In an image 10 wide, (3, 2)
// starts at byte (2 * 10 + 3) * 3 = 69. Widening y first keeps the product out of int range
// limits.
std::uint32_t RgbImage::at(int x, int y) const {
  size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2];
}

// The pointer is null if connect failed or the connection was abandoned, and then nothing is
// closed.
AppWindow::~AppWindow() {
  if (display_) XCloseDisplay(display_);
}

// Returns false only when the display cannot be opened. A missing XTEST extension is recorded as a
// test failure, but the connection stays usable for reading.
bool AppWindow::connect(const XvfbServer& server) {
  display_ = server.open_display();
  if (!display_) return false;
  // The launched program must not inherit this connection.
  fcntl(ConnectionNumber(display_), F_SETFD, FD_CLOEXEC);
  int event_base, error_base, major, minor;
  if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
    ADD_FAILURE() << "the X server has no XTEST extension";
  }
  // Asks for MapNotify events of the root's children. The sync makes sure the server has the
  // selection before the caller launches the program, so an early map is not missed.
  XSelectInput(display_, DefaultRootWindow(display_), SubstructureNotifyMask);
  sync();
  return true;
}

bool AppWindow::wait_for_map(const std::string& title, std::chrono::milliseconds timeout,
                             const std::function<bool()>& keep_waiting) {
  if (!display_) return false;
  Window root = DefaultRootWindow(display_);
  auto deadline = std::chrono::steady_clock::now() + timeout;
  for (;;) {
    // Drain the queue before polling: Xlib may already have read events off the socket, and poll
    // would not report those.
    while (XPending(display_)) {
      XEvent event;
      XNextEvent(display_, &event);
      if (event.type != MapNotify || event.xmap.event != root) continue;
      // The title is read once per map event, so the program must set it before mapping the
      // window.
      if (fetch_name(display_, event.xmap.window) != title) continue;
      window_ = event.xmap.window;
      // Nothing more is needed from the root; leaving the selection on would let unread events
      // pile up.
      XSelectInput(display_, root, NoEventMask);
      sync();
      return true;
    }
    // Asked only after the queue is drained, so a window that was mapped just before the program
    // ended is still found.
    if (!keep_waiting()) return false;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    // Also keeps a negative time-out from poll, which would take it as waiting forever.
    if (left.count() <= 0) return false;
    // Short slices, so that a program that died is noticed at once.
    pollfd polled{ConnectionNumber(display_), POLLIN, 0};
    poll(&polled, 1, static_cast<int>(std::min<long>(left.count(), 50)));
  }
}

std::string AppWindow::title() const { return found() ? fetch_name(display_, window_) : ""; }

bool AppWindow::viewable() const {
  XWindowAttributes attributes;
  return found() && XGetWindowAttributes(display_, window_, &attributes) &&
         attributes.map_state == IsViewable;
}

// The server reports x and y relative to the parent, which is the root as long as no window
// manager reparents the window.
WindowGeometry AppWindow::geometry() const {
  Window root;
  int x, y;
  unsigned width, height, border, depth;
  if (!found() ||
      !XGetGeometry(display_, window_, &root, &x, &y, &width, &height, &border, &depth)) {
    ADD_FAILURE() << "cannot read the geometry of the program's window";
    return {};
  }
  return {x, y, static_cast<int>(width), static_cast<int>(height), static_cast<int>(border)};
}

// Translates the inside corner, so it differs from geometry() by the border: a window at (10, 20)
// with a border of 2 has its origin at (12, 22).
Point AppWindow::origin_on_root() const {
  int x = 0, y = 0;
  Window child;
  // DefaultRootWindow dereferences the display, so it must wait for the found() check.
  Window root = found() ? DefaultRootWindow(display_) : 0;
  if (!found() || !XTranslateCoordinates(display_, window_, root, 0, 0, &x, &y, &child)) {
    ADD_FAILURE() << "cannot place the program's window on the root";
  }
  return {x, y};
}

long AppWindow::event_mask() const {
  XWindowAttributes attributes;
  if (!found() || !XGetWindowAttributes(display_, window_, &attributes)) {
    ADD_FAILURE() << "cannot read the attributes of the program's window";
    return 0;
  }
  // Covers the selections of all clients; your_event_mask would show only this connection's.
  return attributes.all_event_masks;
}

// An unset property and a missing window both give an empty list, with no test failure.
std::vector<std::string> AppWindow::wm_protocols() const {
  std::vector<std::string> names;
  Atom* atoms = nullptr;
  int count = 0;
  if (found() && XGetWMProtocols(display_, window_, &atoms, &count)) {
    for (int i = 0; i < count; ++i) names.push_back(atom_name(display_, atoms[i]));
    XFree(atoms);
  }
  return names;
}

std::vector<std::string> AppWindow::property_names() const {
  std::vector<std::string> names;
  int count = 0;
  Atom* atoms = found() ? XListProperties(display_, window_, &count) : nullptr;
  // count stays 0 when there is no list, so the null pointer is never indexed.
  for (int i = 0; i < count; ++i) names.push_back(atom_name(display_, atoms[i]));
  if (atoms) XFree(atoms);
  std::sort(names.begin(), names.end());
  return names;
}

// Gives an empty string for formats 16 and 32, whose items do not fit in a byte.
std::string WindowProperty::text() const {
  std::string bytes;
  if (format != 8) return bytes;
  for (long item : items) bytes.push_back(static_cast<char>(item));
  return bytes;
}

WindowProperty AppWindow::property(const std::string& name) const {
  WindowProperty result;
  if (!found()) return result;
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  // Reads from the start, without deleting, whatever the type. The length counts 32-bit units, so
  // 1 << 20 allows 4 MiB.
  if (XGetWindowProperty(display_, window_, XInternAtom(display_, name.c_str(), False), 0,
                         1 << 20, False, AnyPropertyType, &type, &format, &count, &after,
                         &data) != Success) {
    return result;
  }
  // None means the property is not set; the result then keeps format 0, which empty() tests.
  if (type != None) {
    result.type = atom_name(display_, type);
    result.format = format;
    for (unsigned long i = 0; i < count; ++i) {
      // Xlib hands format-32 items over as longs, format-16 ones as shorts.
      if (format == 8) result.items.push_back(data[i]);
      if (format == 16) result.items.push_back(reinterpret_cast<short*>(data)[i]);
      if (format == 32) result.items.push_back(reinterpret_cast<long*>(data)[i]);
    }
  }
  if (data) XFree(data);
  return result;
}

std::vector<std::string> AppWindow::atom_names(const std::string& property_name) const {
  std::vector<std::string> names;
  WindowProperty atoms = property(property_name);
  // An unset property has an empty type name and so ends here too.
  if (atoms.type != "ATOM") return names;
  for (long atom : atoms.items) names.push_back(atom_name(display_, static_cast<Atom>(atom)));
  return names;
}

// Fetches a 1 by 1 image and decodes it with the window's own visual. The window must be viewable
// and the point inside it, or the server refuses the request.
std::uint32_t AppWindow::pixel(int x, int y) const {
  XWindowAttributes attributes;
  XImage* image = nullptr;
  if (found() && XGetWindowAttributes(display_, window_, &attributes)) {
    image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
  }
  if (!image) {
    ADD_FAILURE() << "cannot read the pixel at (" << x << ", " << y << ") of the program's window";
    return 0;
  }
  std::uint32_t rgb = pixel_to_rgb(XGetPixel(image, 0, 0), attributes.visual);
  XDestroyImage(image);
  return rgb;
}

// Compares before looking at the clock, so even a zero time-out gets one read. rgb must be plain
// 0xRRGGBB; a value with higher bits set never matches.
bool AppWindow::wait_for_pixel(int x, int y, std::uint32_t rgb,
                               std::chrono::milliseconds timeout) const {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (pixel(x, y) != rgb) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Takes the whole window in one request, so the pixels belong together, which a series of pixel()
// calls cannot promise.
RgbImage AppWindow::capture() const {
  XWindowAttributes attributes;
  if (!found() || !XGetWindowAttributes(display_, window_, &attributes)) {
    ADD_FAILURE() << "cannot read the attributes of the program's window";
    return {};
  }
  XImage* image = XGetImage(display_, window_, 0, 0, attributes.width, attributes.height,
                            AllPlanes, ZPixmap);
  if (!image) {
    ADD_FAILURE() << "cannot capture the program's window";
    return {};
  }
  RgbImage capture{attributes.width, attributes.height, {}};
  capture.rgb.reserve(static_cast<size_t>(capture.width) * capture.height * 3);
  for (int y = 0; y < capture.height; ++y) {
    for (int x = 0; x < capture.width; ++x) {
      std::uint32_t rgb = pixel_to_rgb(XGetPixel(image, x, y), attributes.visual);
      // Byte order and row order here must match the index computed in RgbImage::at.
      capture.rgb.push_back(static_cast<std::uint8_t>(rgb >> 16));
      capture.rgb.push_back(static_cast<std::uint8_t>(rgb >> 8));
      capture.rgb.push_back(static_cast<std::uint8_t>(rgb));
    }
  }
  XDestroyImage(image);
  return capture;
}

// XTEST moves the pointer in root coordinates, so the point is translated on each call and stays
// right after the window has moved.
void AppWindow::move_to(int x, int y) {
  int root_x = 0, root_y = 0;
  Window child;
  if (!found() || !XTranslateCoordinates(display_, window_, DefaultRootWindow(display_), x, y,
                                         &root_x, &root_y, &child)) {
    ADD_FAILURE() << "cannot move the pointer to (" << x << ", " << y << ") of the window";
    return;
  }
  // The last argument of the XTest calls is a delay in milliseconds; CurrentTime is 0, so there is
  // none.
  XTestFakeMotionEvent(display_, DefaultScreen(display_), root_x, root_y, CurrentTime);
  sync();
}

// Acts wherever the pointer is, and the button stays down until release_button is called with the
// same number.
void AppWindow::press_button(int button) {
  if (!display_) return;
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), True, CurrentTime);
  sync();
}

void AppWindow::release_button(int button) {
  if (!display_) return;
  XTestFakeButtonEvent(display_, static_cast<unsigned>(button), False, CurrentTime);
  sync();
}

void AppWindow::click(int x, int y, int button) {
  move_to(x, y);
  press_button(button);
  release_button(button);
}

// Moves in eight steps with the button held, so the program sees motion in between and not one
// jump.
void AppWindow::drag(int from_x, int from_y, int to_x, int to_y, int button) {
  constexpr int steps = 8;
  move_to(from_x, from_y);
  press_button(button);
  for (int step = 1; step <= steps; ++step) {
    // Multiplying before dividing makes the last step land exactly on the target. From 10 to 30
    // the steps are 12, 15, 17 and so on to 30; adding 20 / 8 = 2 each time would stop at 26.
    move_to(from_x + (to_x - from_x) * step / steps, from_y + (to_y - from_y) * step / steps);
  }
  release_button(button);
}

void AppWindow::focus() {
  // With no window manager, keys reach the window only when it has the focus (or
  // holds the pointer).
  if (!found()) return;
  // The server accepts only a viewable window here. Should it vanish later, the focus falls back
  // to the window under the pointer.
  XSetInputFocus(display_, window_, RevertToPointerRoot, CurrentTime);
  sync();
}

void AppWindow::focus_elsewhere() {
  if (!display_) return;
  XSetInputFocus(display_, DefaultRootWindow(display_), RevertToPointerRoot, CurrentTime);
  sync();
}

// A byte with no key is reported and skipped, and the rest of the text is still typed.
void AppWindow::type_text(const std::string& text) {
  focus();
  for (char c : text) {
    KeySym keysym = keysym_for_char(c);
    if (keysym == NoSymbol) {
      ADD_FAILURE() << "cannot type the byte " << static_cast<int>(static_cast<unsigned char>(c));
      continue;
    }
    tap_keysym(keysym, {});
  }
}

// Splits at '+': the last part is a key name, those before it modifiers, so "ctrl+shift+End" holds
// two keys around End. Everything is checked before any key goes down, so a bad combo leaves no
// modifier held.
void AppWindow::press_key(const std::string& combo) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t plus; (plus = combo.find('+', start)) != std::string::npos; start = plus + 1) {
    parts.push_back(combo.substr(start, plus - start));
  }
  // Runs even without a '+', so parts is never empty. The '+' key itself has to be written by its
  // keysym name, as in "ctrl+plus".
  parts.push_back(combo.substr(start));
  std::vector<unsigned long> modifiers;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    KeySym modifier = modifier_keysym(parts[i]);
    if (modifier == NoSymbol) {
      ADD_FAILURE() << "unknown modifier '" << parts[i] << "' in '" << combo << "'";
      return;
    }
    modifiers.push_back(modifier);
  }
  KeySym keysym = XStringToKeysym(parts.back().c_str());
  if (keysym == NoSymbol) {
    ADD_FAILURE() << "unknown key name '" << parts.back() << "' in '" << combo << "'";
    return;
  }
  focus();
  tap_keysym(keysym, modifiers);
}

void AppWindow::tap_keysym(unsigned long keysym, const std::vector<unsigned long>& modifiers) {
  if (!display_) return;
  KeyCode keycode = XKeysymToKeycode(display_, keysym);
  if (keycode == 0) {
    ADD_FAILURE() << "no key of the server's keyboard gives " << XKeysymToString(keysym);
    return;
  }
  std::vector<unsigned long> held = modifiers;
  // Shift is needed when the symbol is on the key's second level and not on its first, such as '!'
  // on a key that gives '1' unshifted.
  bool on_shift_level = XkbKeycodeToKeysym(display_, keycode, 0, 0) != keysym &&
                        XkbKeycodeToKeysym(display_, keycode, 0, 1) == keysym;
  // A combo that already names shift must not press it twice.
  if (on_shift_level && std::find(held.begin(), held.end(), XK_Shift_L) == held.end()) {
    held.push_back(XK_Shift_L);
  }
  for (unsigned long modifier : held) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, modifier), True, CurrentTime);
  }
  XTestFakeKeyEvent(display_, keycode, True, CurrentTime);
  XTestFakeKeyEvent(display_, keycode, False, CurrentTime);
  // Modifiers are released in reverse order, after the key itself, so they are in force for both
  // its press and its release.
  for (auto modifier = held.rbegin(); modifier != held.rend(); ++modifier) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, *modifier), False, CurrentTime);
  }
  sync();
}

// window_ keeps the old id, so found() stays true afterwards.
void AppWindow::destroy() {
  if (!found()) return;
  XDestroyWindow(display_, window_);
  sync();
}

// Both sizes must be at least 1; X does not allow a window of size zero.
void AppWindow::resize(int width, int height) {
  if (!found()) return;
  XResizeWindow(display_, window_, static_cast<unsigned>(width), static_cast<unsigned>(height));
  sync();
}

// Only asks the program to close; unlike after destroy(), the window stays until the program acts
// on it.
void AppWindow::send_delete_request() { send_client_message("WM_PROTOCOLS", "WM_DELETE_WINDOW"); }

void AppWindow::send_client_message(const std::string& message_type,
                                    const std::string& first_word) {
  if (!found()) {
    ADD_FAILURE() << "no window to send " << message_type << " to";
    return;
  }
  // Zeroed, so the data words not set below go out as 0.
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(display_, message_type.c_str(), False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, first_word.c_str(), False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask the event goes to the window's creator, as a window
  // manager's protocol messages do.
  XSendEvent(display_, window_, False, NoEventMask, &event);
  sync();
}

bool AppWindow::ping(std::chrono::milliseconds timeout) {
  if (!found()) return false;
  Window root = DefaultRootWindow(display_);
  // A window manager hears the answer through its redirect on the root; SubstructureNotify
  // gets it too and leaves the redirect free.
  XSelectInput(display_, root, SubstructureNotifyMask);
  const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
  const long stamp = 424242;
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(ping);
  event.xclient.data.l[1] = stamp;
  // The program returns the message unchanged except for its window field, so this word tells
  // which window answered.
  event.xclient.data.l[2] = static_cast<long>(window_);
  XSendEvent(display_, window_, False, NoEventMask, &event);
  sync();
  bool answered = false;
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!answered && std::chrono::steady_clock::now() < deadline) {
    while (!answered && XPending(display_)) {
      XEvent reply;
      XNextEvent(display_, &reply);
      const XClientMessageEvent& m = reply.xclient;
      // The type is tested first, since the client-message fields mean nothing in other events.
      // Root events that do not match are simply dropped.
      answered = reply.type == ClientMessage && m.window == root && m.message_type == protocols &&
                 m.data.l[0] == static_cast<long>(ping) && m.data.l[1] == stamp &&
                 m.data.l[2] == static_cast<long>(window_);
    }
    pollfd polled{ConnectionNumber(display_), POLLIN, 0};
    // Short waits let the outer loop check the deadline even when nothing arrives.
    if (!answered) poll(&polled, 1, 20);
  }
  XSelectInput(display_, root, NoEventMask);
  sync();
  return answered;
}

// XSync waits until the server has handled all earlier requests. False keeps the queued events,
// which wait_for_map and ping still have to read.
void AppWindow::sync() const {
  if (display_) XSync(display_, False);
}

}  // namespace e2e
