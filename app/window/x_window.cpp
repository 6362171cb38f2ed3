#include "app/window/x_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "toolkit/render/color.h"
#include "toolkit/render/frame.h"
#include "toolkit/render/theme.h"
#include "toolkit/render/x_errors.h"

static_assert(window_event_mask == (KeyPressMask | ButtonPressMask | ButtonReleaseMask |
                                    LeaveWindowMask | PointerMotionMask | ExposureMask |
                                    StructureNotifyMask | FocusChangeMask));
static_assert(size_hint_flag::user_position == USPosition);
static_assert(size_hint_flag::user_size == USSize);
static_assert(size_hint_flag::program_position == PPosition);
static_assert(size_hint_flag::program_size == PSize);
static_assert(size_hint_flag::min_size == PMinSize);

// [SECTION] Display and creation

namespace {

std::optional<unsigned long> allocate_in_default_colormap(ColorRequest16 request) {
  // The request holds each 8-bit channel times 257.
  if (std::optional<uint32_t> pixel =
          true_color_pixel(app_display, app_screen, Rgb{request.red >> 8, request.green >> 8, request.blue >> 8})) {
    return *pixel;
  }
  XColor color{};
  color.red = request.red;
  color.green = request.green;
  color.blue = request.blue;
  color.flags = DoRed | DoGreen | DoBlue;
  if (!XAllocColor(app_display, DefaultColormap(app_display, app_screen), &color)) {
    return std::nullopt;
  }
  return color.pixel;
}

// Where and how large the command line asks the window to be on this screen.
WindowBox requested_window_box(const WindowRequest& request) {
  return window_box(request.fullscreen, request.width, request.height,
                    DisplayWidth(app_display, app_screen), DisplayHeight(app_display, app_screen));
}

}  // namespace

bool open_app_display() {
  app_display = XOpenDisplay(nullptr);
  if (!app_display) {
    std::fputs("heatstrip: cannot open display\n", stderr);
    return false;
  }
  app_screen = DefaultScreen(app_display);
  app_gc = DefaultGC(app_display, app_screen);
  return true;
}

void create_app_window(const WindowRequest& request) {
  app_background_pixel = background_pixel(app_theme, WhitePixel(app_display, app_screen),
                                          allocate_in_default_colormap);
  const WindowBox box = requested_window_box(request);
  app_window = XCreateSimpleWindow(app_display, RootWindow(app_display, app_screen), box.x, box.y,
                                   unsigned(box.width), unsigned(box.height), window_border_width,
                                   BlackPixel(app_display, app_screen), app_background_pixel);
  tolerate_errors_about_vanished_window(app_window);
  // The event loop keeps the frame told of its size and whether it shows.
  follow_window({app_window, box.width, box.height, DefaultDepth(app_display, app_screen), false});
}

// [SECTION] Properties and mapping

namespace {

ProtocolAtoms protocol_atoms;

// Every atom the window's properties name, interned in one round trip rather than one each.
enum class WindowAtom {
  wm_protocols,
  wm_delete_window,
  net_wm_ping,
  net_wm_pid,
  net_wm_name,
  utf8_string,
  net_wm_icon,
  net_wm_state,
  net_wm_state_fullscreen,
  count
};
constexpr int window_atom_count = int(WindowAtom::count);
const char* const window_atom_names[window_atom_count] = {
    "WM_PROTOCOLS", "WM_DELETE_WINDOW", "_NET_WM_PING",  "_NET_WM_PID",
    "_NET_WM_NAME", "UTF8_STRING",      "_NET_WM_ICON", "_NET_WM_STATE",
    "_NET_WM_STATE_FULLSCREEN"};
Atom window_atoms[window_atom_count];

void intern_window_atoms() {
  XInternAtoms(app_display, const_cast<char**>(window_atom_names), window_atom_count, False,
               window_atoms);
}

Atom atom(WindowAtom which) { return window_atoms[int(which)]; }

void set_cardinals(WindowAtom property, const std::vector<unsigned long>& items) {
  // Format-32 data travels as an array of longs on the client side.
  XChangeProperty(app_display, app_window, atom(property), XA_CARDINAL, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(items.data()), int(items.size()));
}

void set_class_and_machine() {
  XClassHint class_hint;
  std::string name = window_class_name;
  std::string class_name = window_class;
  class_hint.res_name = name.data();
  class_hint.res_class = class_name.data();
  XSetClassHint(app_display, app_window, &class_hint);

  std::string host = client_machine_name();
  if (!host.empty()) {
    char* hosts[] = {host.data()};
    XTextProperty text;
    if (XStringListToTextProperty(hosts, 1, &text)) {
      XSetWMClientMachine(app_display, app_window, &text);
      XFree(text.value);
    }
  }
  set_cardinals(WindowAtom::net_wm_pid, {static_cast<unsigned long>(getpid())});
}

void set_utf8_title() {
  XChangeProperty(app_display, app_window, atom(WindowAtom::net_wm_name), atom(WindowAtom::utf8_string), 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(window_title),
                  int(std::strlen(window_title)));
}

void set_hints(const WindowRequest& request, const WindowBox& box) {
  XWMHints wm_hints{};
  wm_hints.flags = InputHint | StateHint;
  wm_hints.input = True;
  wm_hints.initial_state = NormalState;
  XSetWMHints(app_display, app_window, &wm_hints);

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
  protocol_atoms.wm_protocols = atom(WindowAtom::wm_protocols);
  protocol_atoms.wm_delete_window = atom(WindowAtom::wm_delete_window);
  protocol_atoms.net_wm_ping = atom(WindowAtom::net_wm_ping);
  Atom protocols[] = {protocol_atoms.wm_delete_window, protocol_atoms.net_wm_ping};
  XSetWMProtocols(app_display, app_window, protocols, 2);
}

// A window manager reads the state when the window is first mapped; later it would take
// a client message to the root.
void set_fullscreen_state(bool fullscreen) {
  if (!fullscreen) return;
  Atom state = atom(WindowAtom::net_wm_state_fullscreen);
  XChangeProperty(app_display, app_window, atom(WindowAtom::net_wm_state), XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(&state), 1);
}

// `box` is the place and size the window was created with.
void set_desktop_properties(const WindowRequest& request, const WindowBox& box) {
  intern_window_atoms();
  set_class_and_machine();
  set_utf8_title();
  set_hints(request, box);
  set_cardinals(WindowAtom::net_wm_icon, net_wm_icon(app_icon_images()));
  set_protocols();
  set_fullscreen_state(request.fullscreen);
}

}  // namespace

void show_app_window(const WindowRequest& request) {
  XStoreName(app_display, app_window, window_title);
  XSelectInput(app_display, app_window, window_event_mask);
  set_desktop_properties(request, requested_window_box(request));
  XMapWindow(app_display, app_window);
}

// [SECTION] Styles

namespace {

// The 13-pixel misc-fixed font named in full rather than as
// "-misc-fixed-medium-r-normal--13-*": Xlib answers a name that ends in "-*" by loading
// the locale's database (some 300 kB, all of it kept) to look for a charset that fits the
// locale better. Where this font is missing the styles fall back to "fixed", then
// "helvetica".
constexpr const char* style_font_name = "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1";
constexpr int style_corner_radius = 6;
constexpr int style_line_width = 1;

// The theme's colour for the role when a theme is picked, the grey otherwise.
Rgb theme_or(int palette_role, Rgb grey) {
  return app_theme ? app_theme->palette[palette_role] : grey;
}

}  // namespace

void setup_app_styles() {
  app_styles.display = app_display;
  app_styles.window = app_window;
  app_styles.screen = app_screen;
  app_styles.gc = app_gc;
  app_styles.default_index = 0;
  add_style(app_styles, "default", theme_or(role::surface, {225, 225, 225}),
            theme_or(role::border, {120, 120, 120}), theme_or(role::foreground, {60, 60, 60}),
            theme_or(role::foreground, {20, 20, 20}), style_corner_radius, style_line_width,
            style_font_name);
  add_style(app_styles, "dark", {45, 45, 48}, {20, 20, 22}, {200, 200, 200}, {240, 240, 240},
            style_corner_radius, style_line_width, style_font_name);
  for (int i = 0; i < static_cast<int>(app_styles.styles.size()); ++i) {
    if (app_styles.styles[i].name == "default") {
      app_styles.default_index = i;
      break;
    }
  }
}

// [SECTION] The window manager's messages

namespace {

ClientMessageKind kind_of(const XEvent& event) {
  if (event.type != ClientMessage) return ClientMessageKind::other;
  return client_message_kind(event.xclient.message_type,
                             static_cast<unsigned long>(event.xclient.data.l[0]), protocol_atoms);
}

}  // namespace

bool is_close_request(const XEvent& event) { return kind_of(event) == ClientMessageKind::close; }

bool answer_ping(const XEvent& event) {
  if (kind_of(event) != ClientMessageKind::ping) return false;
  XEvent reply = event;
  Window root = RootWindow(app_display, app_screen);
  reply.xclient.window = root;
  XSendEvent(app_display, root, False, SubstructureNotifyMask | SubstructureRedirectMask, &reply);
  XFlush(app_display);
  return true;
}

void set_urgency_hint(bool urgent) {
  static bool set = false;
  if (!app_display || urgent == set) return;
  XWMHints* hints = XGetWMHints(app_display, app_window);
  XWMHints fallback{};
  XWMHints& changed = hints ? *hints : fallback;
  if (urgent)
    changed.flags |= XUrgencyHint;
  else
    changed.flags &= ~XUrgencyHint;
  XSetWMHints(app_display, app_window, &changed);
  if (hints) XFree(hints);
  XFlush(app_display);
  set = urgent;
}
