// How long heatstrip's window goes unanswered while one sensor file is slow to read (an
// embedded controller behind a sysfs attribute may take hundreds of milliseconds, a
// drive's SMART command seconds).
//
//   slow_sensor_bench [--seconds S] [--delays MS,MS,...] -- PROGRAM ARGS...
//
// The program sees a fixture tree of 4 hardware-monitor inputs as /sys/class, and every
// read of the first one sleeps for the delay (slow_read_preload). During a live run at
// Interval 1, ten times a second: a small window of another client is mapped over one of
// the buttons and unmapped again, and the time from the unmap until the program has
// repaired the spot from its frame is how long an Expose waits for the event loop; then a
// window manager's _NET_WM_PING is sent, and the time until its answer arrives on the
// root window is how long the program looks hung to a window manager. Once a second the
// ping follows a press of Sample now instead ("press"): it is answered once the press has
// been handled, which starts the run again and its discovery, slow sensor included.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_figures.h"
#include "tests/support/sysfs_tree.h"

namespace {

double percentile(std::vector<double> values, double share) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[std::min(values.size() - 1, std::size_t(share * double(values.size())))];
}

pid_t spawn(const std::vector<std::string>& command, const SysClassMount& fixture, int delay_ms) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  dup2(null, STDERR_FILENO);
  if (enter_sys_class_mount(fixture)) _exit(127);
  setenv("LD_PRELOAD", SLOW_READ_PRELOAD, 1);
  setenv("SLOW_READ_PATH", "/sys/class/hwmon/hwmon0/temp1_input", 1);
  setenv("SLOW_READ_MS", std::to_string(delay_ms).c_str(), 1);
  std::vector<char*> argv;
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  _exit(127);
}

void stop(pid_t pid) {
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
}

int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

Window wait_for_map(Display* display, double deadline) {
  while (now_s() < deadline) {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
      if (event.type == MapNotify && event.xmap.event == DefaultRootWindow(display))
        return event.xmap.window;
    }
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, 5);
  }
  return 0;
}

unsigned long pixel_at(Display* display, Window window, int x, int y) {
  XImage* image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
  if (!image) return ~0ul;
  unsigned long pixel = XGetPixel(image, 0, 0);
  XDestroyImage(image);
  return pixel;
}

struct Pointer {
  Display* display;
  int origin_x = 0, origin_y = 0;
  Pointer(Display* d, Window window) : display(d) {
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &origin_x, &origin_y,
                          &child);
  }
  void click(int x, int y) {
    XTestFakeMotionEvent(display, -1, origin_x + x, origin_y + y, CurrentTime);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
  }
  void key(KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
  }
};

constexpr int sample_now_x = 110, sample_now_y = 562;

// Count := 64 and Sample now: a live run at Interval 1 that outlasts the measurement.
void start_long_run(Pointer& pointer) {
  pointer.click(137, 512);
  pointer.key(XK_End);
  for (int i = 0; i < 4; ++i) pointer.key(XK_BackSpace);
  pointer.key(XK_6);
  pointer.key(XK_4);
  pointer.click(sample_now_x, sample_now_y);
  XSync(pointer.display, False);
}

// Inside the "Run selftest" button's body, clear of its text.
constexpr int spot_x = 556, spot_y = 551;

struct Latencies {
  std::vector<double> ms;
  int lost = 0;  // not answered within 5 s
};

struct Probes {
  Latencies expose;
  Latencies ping;
  Latencies press;  // a ping just after a press of Sample now
};


// Sends _NET_WM_PING as a window manager does and waits for the answer the program sends
// to the root window: the milliseconds it took, or a negative number after 5 s.
double ping_ms(Display* display, Window window, long stamp) {
  const Window root = DefaultRootWindow(display);
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom ping = XInternAtom(display, "_NET_WM_PING", False);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(ping);
  event.xclient.data.l[1] = stamp;
  event.xclient.data.l[2] = long(window);
  const double sent = now_s();
  XSendEvent(display, window, False, NoEventMask, &event);
  XFlush(display);
  while (now_s() < sent + 5) {
    while (XPending(display)) {
      XEvent reply;
      XNextEvent(display, &reply);
      const XClientMessageEvent& m = reply.xclient;
      if (reply.type == ClientMessage && m.window == root && m.message_type == protocols &&
          m.data.l[0] == long(ping) && m.data.l[1] == stamp) {
        return (now_s() - sent) * 1e3;
      }
    }
    pollfd p{ConnectionNumber(display), POLLIN, 0};
    poll(&p, 1, 1);
  }
  return -1;
}

void add(Latencies& latencies, double ms) {
  if (ms >= 0) {
    latencies.ms.push_back(ms);
  } else {
    ++latencies.lost;
  }
}

Probes measure(const std::vector<std::string>& command, int delay_ms, double seconds) {
  Probes result;
  SysfsTree fixture;
  add_sensors(fixture, {.hwmon_inputs = 4});
  Display* display = XOpenDisplay(nullptr);
  if (!display || fixture.root().empty()) return result;
  XSetErrorHandler(ignore_x_errors);
  XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
  XSync(display, True);
  pid_t pid = spawn(command, plan_sys_class_mount(fixture.root()), delay_ms);
  Window window = wait_for_map(display, now_s() + 30);
  if (window) {
    sleep_s(1.5 + 5 * delay_ms / 1000.0);
    Pointer pointer(display, window);
    start_long_run(pointer);
    sleep_s(1.0 + delay_ms / 1000.0);
    const unsigned long drawn = pixel_at(display, window, spot_x, spot_y);

    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixel = 0xFF00FF;
    Window cover = XCreateWindow(display, DefaultRootWindow(display), pointer.origin_x + spot_x - 4,
                                 pointer.origin_y + spot_y - 4, 8, 8, 0, CopyFromParent,
                                 InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel,
                                 &attributes);
    const double end = now_s() + seconds;
    long stamp = 1;
    while (now_s() < end) {
      XMapRaised(display, cover);
      XSync(display, False);
      XUnmapWindow(display, cover);
      XSync(display, False);
      const double unmapped = now_s();
      bool repaired = false;
      while (now_s() < unmapped + 5) {
        if (pixel_at(display, window, spot_x, spot_y) == drawn) {
          repaired = true;
          break;
        }
        sleep_s(0.0005);
      }
      add(result.expose, repaired ? (now_s() - unmapped) * 1e3 : -1);
      if (stamp % 10 == 0) {
        pointer.click(sample_now_x, sample_now_y);
        add(result.press, ping_ms(display, window, stamp++));
      } else {
        add(result.ping, ping_ms(display, window, stamp++));
      }
      sleep_s(unmapped + 0.1 - now_s());
    }
    XDestroyWindow(display, cover);
  }
  stop(pid);
  XCloseDisplay(display);
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = 10;
  std::vector<int> delays = {0, 100, 300, 1000, 2000};
  std::vector<std::string> command;
  int i = 1;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (arg == "--delays" && i + 1 < argc) {
      delays.clear();
      std::stringstream list(argv[++i]);
      for (std::string item; std::getline(list, item, ',');) delays.push_back(std::atoi(item.c_str()));
    } else {
      i = argc;
    }
  }
  for (; i < argc; ++i) command.push_back(argv[i]);
  if (command.empty()) {
    std::fprintf(stderr, "usage: slow_sensor_bench [--seconds S] [--delays MS,...] -- PROGRAM ARGS...\n");
    return 2;
  }
  std::printf("One slow sensor of 4, live run at Interval 1, %.0f s each, a probe of each kind every 100 ms:\n",
              seconds);
  std::printf("  %-10s %-7s %8s %8s %8s %8s %10s\n", "read delay", "probe", "count", "median", "p90", "max",
              "over 50 ms");
  for (int delay : delays) {
    const Probes got = measure(command, delay, seconds);
    const std::string key = "slow_sensor." + std::to_string(delay) + "ms.";
    for (const auto& [name, latencies] :
         {std::pair{"expose", &got.expose}, std::pair{"ping", &got.ping}, std::pair{"press", &got.press}}) {
      const std::vector<double>& ms = latencies->ms;
      const auto over = std::count_if(ms.begin(), ms.end(), [](double v) { return v > 50; });
      const double share = ms.empty() ? NAN : 100.0 * double(over) / double(ms.size());
      std::printf("  %7d ms %-7s %8zu %5.1f ms %5.1f ms %5.1f ms %9.0f %%%s\n", delay, name, ms.size(),
                  percentile(ms, 0.5), percentile(ms, 0.9), percentile(ms, 1.0), share,
                  latencies->lost ? " (some never answered)" : "");
      record_figure(key + name + "_p50_ms", percentile(ms, 0.5), "ms");
      record_figure(key + name + "_p90_ms", percentile(ms, 0.9), "ms");
      record_figure(key + name + "_max_ms", percentile(ms, 1.0), "ms");
    }
  }
  return 0;
}
