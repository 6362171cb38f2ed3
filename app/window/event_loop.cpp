#include "app/window/event_loop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/select.h>

#include <algorithm>
#include <cmath>
#include <string_view>

#include "app/app_state.h"
#include "app/cli/run_logging.h"
#include "app/cli/run_prom_file.h"
#include "app/monitor/monitor_actions.h"
#include "app/monitor/monitor_state.h"
#include "app/monitor/sampling.h"
#include "app/window/input_routing.h"
#include "app/window/keyboard_focus.h"
#include "app/window/loop_timeout.h"
#include "app/window/monitor_window.h"
#include "app/window/repaint.h"
#include "app/window/window_actions.h"
#include "app/window/x_window.h"
#include "toolkit/capture/run_end.h"
#include "toolkit/capture/stop_signal.h"
#include "toolkit/options/common_options.h"
#include "toolkit/render/frame.h"
#include "toolkit/render/x_errors.h"

namespace {

// In a watch, or while writing a Prometheus file, a stop signal is the main thread's to
// handle (run_logging.h).
bool stops_end_the_loop = false;

void handle_key(XKeyEvent& event) {
  char text[32] = {};
  KeySym keysym = 0;
  int length = XLookupString(&event, text, sizeof text - 1, &keysym, nullptr);
  if (route_key(keysym, std::string_view(text, length > 0 ? length : 0),
                (event.state & ShiftMask) != 0)) {
    repaint_all();
  }
}

// A window manager resizing the window sends a burst of these; the last size is the one
// to lay out for, once.
void handle_configure(const XConfigureEvent& event) {
  if (event.window != app_window) return;
  XConfigureEvent latest = event;
  XEvent queued;
  while (XCheckTypedWindowEvent(app_display, app_window, ConfigureNotify, &queued)) {
    latest = queued.xconfigure;
  }
  note_window_size(app_window, latest.width, latest.height);
  if (lay_out_monitor_window(latest.width, latest.height)) repaint_all();
}

void handle_focus(const XFocusChangeEvent& event) {
  if (!changes_window_focus(event.mode, event.detail)) return;
  if (route_window_focus(event.type == FocusIn)) repaint_all();
}

void handle_expose(const XExposeEvent& event) {
  if (!present_expose(app_display, app_window, event.x, event.y, event.width, event.height)) {
    repaint_all();
  }
}

bool motion_queued_next() {
  if (XEventsQueued(app_display, QueuedAlready) == 0) return false;
  XEvent next;
  XPeekEvent(app_display, &next);
  return next.type == MotionNotify;
}

}  // namespace

bool start_monitor_window(const CommonOptions& common, const RunPlan& plan) {
  app_theme = common.theme;
  if (!open_app_display()) return false;
  // Before the worker exists: a read-back of a window partly off the screen must fail
  // quietly rather than end the process.
  install_x_error_handler();
  const WindowRequest window = window_request(common);
  create_app_window(window);
  // A watch prints its table at a stop, and a Prometheus file must not be left half
  // written: the main thread ends those runs.
  stops_end_the_loop = plan.watch || prom_file_started();
  start_logging_and_capture(common, stops_end_the_loop);
  show_app_window(window);
  setup_app_styles();
  build_monitor_window(plan, run_button_action);
  return true;
}

bool dispatch_event(XEvent& event) {
  switch (event.type) {
    case KeyPress:
      handle_key(event.xkey);
      return false;
    case ButtonPress:
      if (route_press(event.xbutton.x, event.xbutton.y, event.xbutton.button)) repaint_all();
      return false;
    case ButtonRelease:
      if (route_release(event.xbutton.x, event.xbutton.y, event.xbutton.button)) repaint_all();
      return false;
    case MotionNotify:
      // Of a burst of motion only the last needs handling, or a fast pointer queues
      // paints faster than they are drawn.
      if (!motion_queued_next() && route_motion(event.xmotion.x, event.xmotion.y)) repaint_all();
      return false;
    case LeaveNotify:
      // Into a window of our own is not out of it (the window has no children today).
      if (event.xcrossing.detail != NotifyInferior) route_leave();
      return false;
    case Expose:
      handle_expose(event.xexpose);
      return false;
    case ClientMessage:
      // A ping is answered at once, so a window manager sees a busy program as alive.
      if (answer_ping(event)) return false;
      return is_close_request(event);
    case ConfigureNotify:
      handle_configure(event.xconfigure);
      return false;
    case MapNotify:
    case UnmapNotify:
      note_window_viewable(event.xany.window, event.type == MapNotify);
      return false;
    case FocusIn:
    case FocusOut:
      handle_focus(event.xfocus);
      return false;
    case DestroyNotify:
      // Another client (a session tool, xdotool windowclose) destroyed the window: the
      // run ends as if it had been closed.
      return event.xdestroywindow.window == app_window;
    default:
      return false;
  }
}

namespace {

// Waits for an event, for reads of the sensors to come back, or for the run's next due
// time. When a stop signal is this thread's to handle, the wake pipe ends the wait as the
// signal comes.
void wait_for_connection() {
  MonitorState& state = monitor_state();
  const double now = monotonic_seconds();
  const double wake_at = run_busy(state) ? run_wake_time(state, now) : now + 1;
  LoopTimeout wait = loop_timeout(std::isfinite(wake_at), wake_at, now);
  int fd = ConnectionNumber(app_display);
  fd_set readable;
  FD_ZERO(&readable);
  FD_SET(fd, &readable);
  int highest = fd;
  for (const int other : {stops_end_the_loop ? wake_pipe[0] : -1, run_ready_fd(state)}) {
    if (other < 0) continue;
    FD_SET(other, &readable);
    highest = std::max(highest, other);
  }
  timeval timeout{wait.seconds, wait.microseconds};
  select(highest + 1, &readable, nullptr, nullptr, &timeout);
}

// A screenshot under way reads the frame through the display and ends the process
// itself, and so does a stop signal's end when the worker handles it (it writes the
// shutdown row first).
void end_the_run() {
  if (!claim_run_end()) park_until_the_process_ends();
  end_watch_with_window();
  XCloseDisplay(app_display);
  app_display = nullptr;
  app_styles.styles.clear();
}

// The watch's table is printed and the program ends as when the window is closed.
bool stop_signal_arrived() { return stops_end_the_loop && stop_requested; }

}  // namespace

void run_event_loop() {
  for (;;) {
    // Events Xlib has already buffered never make the descriptor readable. XPending also
    // sends what the events handled so far drew, in one write, before it reads for more.
    while (XPending(app_display) && !stop_signal_arrived()) {
      XEvent event;
      XNextEvent(app_display, &event);
      if (dispatch_event(event)) return end_the_run();
      // A pointer that never rests keeps the queue from emptying; a due reading must
      // not wait for it (live_tick does nothing before next_due, nor before reads are back).
      if (run_busy(monitor_state())) live_tick();
    }
    if (stop_signal_arrived()) return end_the_run();
    wait_for_connection();
    if (run_busy(monitor_state())) live_tick();
  }
}
