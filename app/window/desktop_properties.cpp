/*
 * Writes the window's properties for the window manager, and classifies and answers the client
 * messages that come back. Both halves share protocol_atoms: set_protocols fills it while the
 * properties are set, and kind_of compares incoming messages with it. The public setter must
 * therefore run before events are classified, and it needs app_display and app_window in place.
 */
#include "app/window/desktop_properties.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/window/window_hints.h"

// set_hints hands the computed flags to Xlib unchanged, so the project's own constants must have
// Xlib's values.
static_assert(size_hint_flag::user_position == USPosition);
static_assert(size_hint_flag::user_size == USSize);
static_assert(size_hint_flag::program_position == PPosition);
static_assert(size_hint_flag::program_size == PSize);
static_assert(size_hint_flag::min_size == PMinSize);

namespace {

ProtocolAtoms protocol_atoms;

Atom atom(const char* name) { return XInternAtom(app_display, name, False); }

void set_cardinals(const char* property, const std::vector<unsigned long>& items) {
  // Format-32 data travels as an array of longs on the client side.
  XChangeProperty(app_display, app_window, atom(property), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
}

void set_class_and_machine() {
  XClassHint class_hint;
  // XClassHint holds pointers to non-const char, so the names are copied into local strings, which
  // must live until XSetClassHint returns.
  std::string name = window_class_name;
  std::string class_name = window_class;
  class_hint.res_name = name.data();
  class_hint.res_class = class_name.data();
  XSetClassHint(app_display, app_window, &class_hint);

  std::string host = client_machine_name();
  if (!host.empty()) {
    char* hosts[] = {host.data()};
    XTextProperty text;
    // A nonzero status means Xlib allocated text.value, which is freed once the property is set;
    // on failure nothing is set or freed.
    if (XStringListToTextProperty(hosts, 1, &text)) {
      XSetWMClientMachine(app_display, app_window, &text);
      XFree(text.value);
    }
  }
  set_cardinals("_NET_WM_PID", {static_cast<unsigned long>(getpid())});
}

void set_utf8_title() {
  // The UTF-8 counterpart of the title show_app_window sets with XStoreName. In format 8 the
  // length counts bytes, here without the terminating zero.
  XChangeProperty(app_display, app_window, atom("_NET_WM_NAME"), atom("UTF8_STRING"), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(window_title),
                  int(std::strlen(window_title)));
}

void set_hints(const WindowRequest& request, const WindowBox& box) {
  XWMHints wm_hints{};
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = True;
  wm_hints.initial_state = NormalState;
  XSetWMHints(app_display, app_window, &wm_hints);

  // In fullscreen, or with a width that is not positive, the size does not count as the user's
  // choice.
  bool size_from_user = !request.fullscreen && request.width > 0;
  NormalSizeHints hints = normal_size_hints(box, size_from_user);
  XSizeHints size_hints{};
  size_hints.flags = hints.flags;
  size_hints.x = hints.box.x;
  size_hints.y = hints.box.y;
  size_hints.width = hints.box.width;
  size_hints.height = hints.box.height;
  size_hints.min_width = hints.min_width;
  size_hints.min_height = hints.min_height;
  XSetWMNormalHints(app_display, app_window, &size_hints);
}

void set_protocols() {
  protocol_atoms.wm_protocols = atom("WM_PROTOCOLS");
  protocol_atoms.wm_delete_window = atom("WM_DELETE_WINDOW");
  protocol_atoms.net_wm_ping = atom("_NET_WM_PING");
  Atom protocols[] = {protocol_atoms.wm_delete_window, protocol_atoms.net_wm_ping};
  // The count must match the array: a protocol added above but not counted here would not be
  // announced.
  XSetWMProtocols(app_display, app_window, protocols, 2);
}

// A window manager reads the state when the window is first mapped; later it would take
// a client message to the root.
void set_fullscreen_state(bool fullscreen) {
  if (!fullscreen) return;
  Atom state = atom("_NET_WM_STATE_FULLSCREEN");
  XChangeProperty(app_display, app_window, atom("_NET_WM_STATE"), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&state), 1);
}

ClientMessageKind kind_of(const XEvent& event) {
  // The xclient member of the union is meaningful only for ClientMessage, so the type is tested
  // before it is read.
  if (event.type != ClientMessage) return ClientMessageKind::other;
  // In a WM_PROTOCOLS message the first data item is the atom of the protocol meant.
  return client_message_kind(event.xclient.message_type,
                             static_cast<unsigned long>(event.xclient.data.l[0]), protocol_atoms);
}

}  // namespace

void set_desktop_properties(const WindowRequest& request, const WindowBox& box) {
  set_class_and_machine();
  set_utf8_title();
  set_hints(request, box);
  set_cardinals("_NET_WM_ICON", net_wm_icon(app_icon_images()));
  set_protocols();
  set_fullscreen_state(request.fullscreen);
}

bool is_close_request(const XEvent& event) { return kind_of(event) == ClientMessageKind::close; }

bool answer_ping(const XEvent& event) {
  if (kind_of(event) != ClientMessageKind::ping) return false;
  // The reply is the ping itself with only the window changed to the root; the copied data still
  // tells the window manager which ping and which window it answers.
  XEvent reply = event;
  Window root = RootWindow(app_display, app_screen);
  reply.xclient.window = root;
  XSendEvent(app_display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
  XFlush(app_display);
  return true;
}
