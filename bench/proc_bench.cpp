// Whole-process figures of a monitor program on the X server named by DISPLAY, seen from
// outside as a user would see it: start-up, memory, idle cost and the pointer storm.
//
//   proc_bench startup [--runs N] [--sensors N] [--label NAME] -- PROGRAM ARGS...
//   proc_bench idle    [--seconds S] [--sensors N] [--live] [--label NAME] -- PROGRAM ARGS...
//   proc_bench memory  [--soak N] [--sensors N] [--label NAME] -- PROGRAM ARGS...
//   proc_bench storm   [--runs N] [--events N] [--sensors N] [--label NAME] -- PROGRAM ARGS...
//   proc_bench hover   [--runs N] [--seconds S] [--rate HZ] [--sensors N] [--label NAME] -- PROGRAM ARGS...
//   proc_bench floor   [--runs N] [--seconds S] [--rate HZ] [--sensors N] [--label NAME] [--bare] [--mappings] [--fixed-addresses] [--beside-bare BARE] -- PROGRAM ARGS...
//   proc_bench screenshot [--runs N] [--sensors N] [--label NAME] [--mappings] [--fixed-addresses] -- PROGRAM ARGS...
//
// The program sees a fixture tree of N sensors as /sys/class (a private mount namespace).
// idle --live, memory, storm and hover drive heatstrip's own window (its fixed widget boxes).
// hover and floor also count the X server's CPU time when WITH_XVFB_PID names it
// (with-xvfb.sh). floor is one launch doing what a short session does: start-up, the
// start-up run, a hover over the chart, example data; --bare says the program is the bare
// window (bench/bare_window.cpp), which draws and prints nothing, so nothing is waited for;
// --mappings prints where the resident memory lies at the end of each run;
// --fixed-addresses starts the program without address randomisation; floor --beside-bare
// runs the bare window before each run and gives start-up and hover as ratios of the two.
// screenshot runs the program with --screenshot and takes its peak memory until it exits
// (--mappings: where it lay when the peak was last raised).
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mman.h>
#include <sys/personality.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/window/monitor_layout.h"
#include "bench/bench_figures.h"
#include "tests/support/sysfs_tree.h"

namespace {

// [SECTION] Time and statistics
// Of the runs that gave a value.
double median(std::vector<double> values) {
  std::erase_if(values, [](double v) { return std::isnan(v); });
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// [SECTION] The launched program
struct Options {
  std::string mode;
  int runs = 5;
  int sensors = 0;
  double seconds = 30;
  bool live = false;
  int soak = 10000;
  int events = 2000;
  double rate = 60;
  bool bare = false;
  bool mappings = false;
  bool fixed_addresses = false;
  std::string beside_bare;  // floor: the bare window, run before each run of the program
  std::string label = "program";
  std::vector<std::string> command;
};

struct Child {
  pid_t pid = -1;
  int stdout_fd = -1;
};

void stop(Child& child) {
  if (child.pid <= 0) return;
  kill(child.pid, SIGTERM);
  for (int i = 0; i < 100; ++i) {
    if (waitpid(child.pid, nullptr, WNOHANG) == child.pid) {
      child.pid = -1;
      break;
    }
    sleep_s(0.01);
  }
  if (child.pid > 0) {
    kill(child.pid, SIGKILL);
    waitpid(child.pid, nullptr, 0);
  }
  child.pid = -1;
  close(child.stdout_fd);
}

// [SECTION] /proc figures
// Peak and current resident set in MB (VmHWM, VmRSS).
std::pair<double, double> memory_mb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  double hwm = NAN, rss = NAN;
  while (std::getline(status, line)) {
    long kb = 0;
    if (std::sscanf(line.c_str(), "VmHWM: %ld kB", &kb) == 1) hwm = kb / 1024.0;
    if (std::sscanf(line.c_str(), "VmRSS: %ld kB", &kb) == 1) rss = kb / 1024.0;
  }
  return {hwm, rss};
}

// Resident kB by what is mapped: each file by its name, and [heap], [stack], [anon].
std::vector<std::pair<std::string, long>> resident_by_mapping(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::vector<std::pair<std::string, long>> totals;
  std::string line, name;
  while (std::getline(smaps, line)) {
    long kb = 0;
    if (std::sscanf(line.c_str(), "Rss: %ld kB", &kb) == 1) {
      auto it = std::find_if(totals.begin(), totals.end(), [&](const auto& t) { return t.first == name; });
      if (it == totals.end()) totals.push_back({name, kb});
      else it->second += kb;
      continue;
    }
    // A mapping's first line: address range, permissions, offset, device, inode, path.
    char range[64], perms[8], offset[16], device[16];
    long inode = 0;
    int used = 0;
    if (std::sscanf(line.c_str(), "%63s %7s %15s %15s %ld %n", range, perms, offset, device, &inode, &used) < 5 ||
        std::strchr(range, '-') == nullptr || line.find(':') == std::string::npos) {
      continue;
    }
    std::string path = used > 0 && std::size_t(used) < line.size() ? line.substr(std::size_t(used)) : "";
    if (path.empty()) path = "[anon]";
    name = path.substr(path.rfind('/') + 1);
  }
  return totals;
}

void print_mappings(const std::vector<std::pair<std::string, long>>& mappings) {
  long all = 0;
  for (const auto& [name, kb] : mappings) {
    if (kb == 0) continue;
    std::printf("    %-40s %6ld kB\n", name.c_str(), kb);
    all += kb;
  }
  std::printf("    %-40s %6ld kB\n", "all", all);
}

// CPU time of every thread in seconds, from the scheduler's nanosecond counts.
double cpu_seconds(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  double total = 0;
  if (DIR* dir = opendir(tasks.c_str())) {
    while (dirent* entry = readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::ifstream schedstat(tasks + "/" + entry->d_name + "/schedstat");
      double ns = 0;
      if (schedstat >> ns) total += ns / 1e9;
    }
    closedir(dir);
  }
  return total;
}

// [SECTION] The X side
int ignore_x_errors(Display*, XErrorEvent*) { return 0; }

struct Screen {
  Display* display = nullptr;
  Window root = 0;

  bool open() {
    display = XOpenDisplay(nullptr);
    if (!display) return false;
    XSetErrorHandler(ignore_x_errors);
    root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    XSync(display, True);
    return true;
  }
  void drain() {
    while (XPending(display)) {
      XEvent event;
      XNextEvent(display, &event);
    }
  }
};

// Waits for a top-level window to be mapped; 0 on time-out.
Window wait_for_map(Screen& screen, double deadline) {
  const int fd = ConnectionNumber(screen.display);
  while (now_s() < deadline) {
    while (XPending(screen.display)) {
      XEvent event;
      XNextEvent(screen.display, &event);
      if (event.type == MapNotify && event.xmap.event == screen.root) return event.xmap.window;
    }
    pollfd p{fd, POLLIN, 0};
    poll(&p, 1, 5);
  }
  return 0;
}

struct Image {
  XImage* image = nullptr;
  explicit Image(XImage* i) : image(i) {}
  ~Image() {
    if (image) XDestroyImage(image);
  }
  unsigned long at(int x, int y) const { return XGetPixel(image, x, y); }
};

bool box_differs(Display* display, Window window, int x, int y, int w, int h, unsigned long background) {
  Image box(XGetImage(display, window, x, y, unsigned(w), unsigned(h), AllPlanes, ZPixmap));
  if (!box.image) return false;
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i)
      if (box.at(i, j) != background) return true;
  return false;
}

// heatstrip: the heading's text and the last button's body are on the window. Any other
// program: its window shows more than one colour.
bool painted(Display* display, Window window, bool heatstrip) {
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable) return false;
  Image corner(XGetImage(display, window, 0, 0, 1, 1, AllPlanes, ZPixmap));
  if (!corner.image) return false;
  const unsigned long background = corner.at(0, 0);
  if (heatstrip) {
    constexpr WidgetBox heading = widget_box("heading_label");
    constexpr WidgetBox last_button = widget_box("selftest_button");
    return box_differs(display, window, heading.x, heading.y, heading.width, heading.height, background) &&
           box_differs(display, window, last_button.x, last_button.y, last_button.width, last_button.height,
                       background);
  }
  return box_differs(display, window, 0, 0, attributes.width, attributes.height, background);
}

double wait_for_paint(Screen& screen, Window window, bool heatstrip, double deadline) {
  while (now_s() < deadline) {
    if (painted(screen.display, window, heatstrip)) return now_s();
    sleep_s(0.0005);
  }
  return NAN;
}

// XTest input in the program's window coordinates.
struct Pointer {
  Display* display;
  int origin_x = 0, origin_y = 0;

  Pointer(Display* d, Window window) : display(d) {
    Window child;
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &origin_x, &origin_y, &child);
  }
  void move(int x, int y) { XTestFakeMotionEvent(display, -1, origin_x + x, origin_y + y, CurrentTime); }
  void click(int x, int y) {
    move(x, y);
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
  }
  void key(KeySym keysym) {
    const KeyCode code = XKeysymToKeycode(display, keysym);
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
  }
};

// heatstrip's fixed boxes (window coordinates of their centres).
constexpr int count_entry_x = 137, count_entry_y = 512;
constexpr int sample_button_x = 110, sample_button_y = 562;
constexpr int selftest_button_x = 660, selftest_button_y = 562;
constexpr int example_button_x = 430, example_button_y = 562;
constexpr int graph_left = 30, graph_right = 930, graph_top = 110, graph_bottom = 265;

// Count := 64 and Sample now: a live run that outlasts the measurement.
void start_long_run(Pointer& pointer) {
  pointer.click(count_entry_x, count_entry_y);
  pointer.key(XK_End);
  for (int i = 0; i < 4; ++i) pointer.key(XK_BackSpace);
  pointer.key(XK_6);
  pointer.key(XK_4);
  pointer.click(sample_button_x, sample_button_y);
  XSync(pointer.display, False);
}

// [SECTION] Watching the program's output and its sensor reads
// Timestamps every read of one sensor file (inotify IN_OPEN) and every chunk of the
// program's standard output, from a thread of its own so that injecting input does not
// delay them.
class Watcher {
 public:
  Watcher(int stdout_fd, const std::string& sensor_file) : stdout_fd_(stdout_fd) {
    inotify_fd_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (!sensor_file.empty()) inotify_add_watch(inotify_fd_, sensor_file.c_str(), IN_OPEN);
    thread_ = std::thread([this] { run(); });
  }
  ~Watcher() {
    done_ = true;
    thread_.join();
    close(inotify_fd_);
  }
  std::vector<double> reads() {
    std::lock_guard<std::mutex> lock(mutex_);
    return reads_;
  }
  // The time `marker` first appeared in the output at or after byte `from`; NAN if not yet.
  double output_time(const std::string& marker, std::size_t from) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::size_t at = output_.find(marker, from);
    if (at == std::string::npos) return NAN;
    for (const auto& [end, time] : chunks_)
      if (end > at) return time;
    return NAN;
  }
  std::size_t output_size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return output_.size();
  }

 private:
  void run() {
    char buffer[8192];
    while (!done_) {
      pollfd fds[2] = {{stdout_fd_, POLLIN, 0}, {inotify_fd_, POLLIN, 0}};
      if (poll(fds, 2, 20) <= 0) continue;
      const double t = now_s();
      std::lock_guard<std::mutex> lock(mutex_);
      if (fds[0].revents & POLLIN) {
        ssize_t n = read(stdout_fd_, buffer, sizeof buffer);
        if (n > 0) {
          output_.append(buffer, std::size_t(n));
          chunks_.push_back({output_.size(), t});
        }
      }
      if (fds[1].revents & POLLIN) {
        ssize_t n = read(inotify_fd_, buffer, sizeof buffer);
        for (ssize_t at = 0; at < n;) {
          auto* event = reinterpret_cast<inotify_event*>(buffer + at);
          if (event->mask & IN_OPEN) reads_.push_back(t);
          at += ssize_t(sizeof(inotify_event) + event->len);
        }
      }
    }
  }

  int stdout_fd_;
  int inotify_fd_;
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::string output_;
  std::vector<std::pair<std::size_t, double>> chunks_;
  std::vector<double> reads_;
  std::thread thread_;
};

double wait_for_output(Watcher& watcher, const std::string& marker, std::size_t from, double deadline) {
  while (now_s() < deadline) {
    double t = watcher.output_time(marker, from);
    if (!std::isnan(t)) return t;
    sleep_s(0.0002);
  }
  return NAN;
}

// [SECTION] One launch
struct Run {
  Screen screen;
  Child child;
  Window window = 0;
  double exec_time = 0;
  double mapped = NAN;
  std::optional<SysfsTree> fixture;
  double* exec_slot = nullptr;

  bool start(const Options& options, bool fixture_for_zero = true) {
    if (!screen.open()) return false;
    if (options.sensors > 0 || fixture_for_zero) add_sensors(fixture.emplace(), {.hwmon_inputs = options.sensors});
    exec_slot = static_cast<double*>(
        mmap(nullptr, sizeof(double), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    *exec_slot = 0;
    child = spawn(options.command, options.fixed_addresses);
    window = wait_for_map(screen, now_s() + 30);
    mapped = now_s();
    exec_time = *exec_slot;
    return window != 0;
  }
  ~Run() {
    stop(child);
    if (screen.display) XCloseDisplay(screen.display);
    if (exec_slot) munmap(exec_slot, sizeof(double));
  }
  std::string sensor_file() const { return fixture ? fixture->path("class/hwmon/hwmon0/temp1_input") : ""; }

 private:
  Child spawn(const std::vector<std::string>& command, bool fixed_addresses) {
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) std::abort();
    Child c;
    double* slot = exec_slot;
    std::optional<SysClassMount> mount;
    if (fixture) mount = plan_sys_class_mount(fixture->root());
    c.pid = fork();
    if (c.pid == 0) {
      prctl(PR_SET_PDEATHSIG, SIGKILL);
      // Where the libraries land decides which of their pages the kernel maps around each
      // first touch: without randomisation, memory figures of two programs compare run by run.
      if (fixed_addresses) personality(ADDR_NO_RANDOMIZE);
      dup2(out[1], STDOUT_FILENO);
      int null = open("/dev/null", O_WRONLY);
      dup2(null, STDERR_FILENO);
      if (mount && enter_sys_class_mount(*mount)) _exit(127);
      std::vector<char*> argv;
      for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      *slot = now_s();
      execvp(argv[0], argv.data());
      _exit(127);
    }
    close(out[1]);
    c.stdout_fd = out[0];
    return c;
  }
};

std::string key(const Options& options, const std::string& figure) {
  return "proc." + options.label + "." + std::to_string(options.sensors) + "s." + figure;
}

void report(const Options& options, const std::string& figure, double value, const char* unit,
            const char* what) {
  std::printf("  %-58s %10.2f %s\n", what, value, unit);
  record_figure(key(options, figure), value, unit);
}

// [SECTION] Figures
int startup(const Options& options) {
  const bool heatstrip = options.command[0].find("heatstrip") != std::string::npos;
  std::vector<double> mapped, paint, rss5, cpu5;
  for (int i = 0; i < options.runs; ++i) {
    Run run;
    if (!run.start(options)) {
      std::fprintf(stderr, "proc_bench: %s mapped no window\n", options.label.c_str());
      return 1;
    }
    const double painted_at = wait_for_paint(run.screen, run.window, heatstrip, run.exec_time + 20);
    mapped.push_back((run.mapped - run.exec_time) * 1e3);
    paint.push_back((painted_at - run.exec_time) * 1e3);
    sleep_s(run.exec_time + 5 - now_s());
    rss5.push_back(memory_mb(run.child.pid).first);
    cpu5.push_back(cpu_seconds(run.child.pid) * 1e3);
  }
  std::printf("%s, %d sensors, median of %d runs:\n", options.label.c_str(), options.sensors, options.runs);
  report(options, "mapped_ms", median(mapped), "ms", "exec -> window mapped");
  report(options, "paint_ms", median(paint), "ms",
         heatstrip ? "exec -> first complete paint (heading text and buttons)"
                   : "exec -> first paint (window shows more than one colour)");
  report(options, "rss5_mb", median(rss5), "MB", "peak RSS at 5 s");
  report(options, "cpu5_ms", median(cpu5), "ms", "CPU time in the first 5 s");
  return 0;
}

int idle(const Options& options) {
  Run run;
  if (!run.start(options)) return 1;
  // heatstrip's start-up run (5 readings 1 s apart) is over by then.
  sleep_s(run.exec_time + 6 - now_s());
  double before = cpu_seconds(run.child.pid);
  sleep_s(options.seconds);
  double idle_share = (cpu_seconds(run.child.pid) - before) / options.seconds * 100;
  std::printf("%s, %d sensors, %.0f s each:\n", options.label.c_str(), options.sensors, options.seconds);
  report(options, "idle_pct", idle_share, "%", "CPU share, idle (no run live)");
  if (options.live) {
    Pointer pointer(run.screen.display, run.window);
    start_long_run(pointer);
    sleep_s(0.5);
    before = cpu_seconds(run.child.pid);
    sleep_s(options.seconds);
    double live_share = (cpu_seconds(run.child.pid) - before) / options.seconds * 100;
    report(options, "live_pct", live_share, "%", "CPU share, live run at Interval 1");
  }
  return 0;
}

// Moves the pointer over the graph `count` times, each to a new spot, with a round trip
// after each and `gap` seconds between them.
void sweep_graph(Pointer& pointer, int count, double gap, int phase = 0) {
  const int width = graph_right - graph_left;
  for (int i = 0; i < count; ++i) {
    const int step = i + phase;
    pointer.move(graph_left + (step * 37) % width, graph_top + (step * 11) % (graph_bottom - graph_top));
    // The server folds motion it has not dispatched yet into the latest one; a round trip
    // after each makes it dispatch every one to the program.
    XSync(pointer.display, False);
    sleep_s(gap);
  }
  XSync(pointer.display, False);
}

// The program has handled everything sent before: a click on "Run selftest" answered.
double settle(Watcher& watcher, Pointer& pointer) {
  const std::size_t from = watcher.output_size();
  pointer.click(selftest_button_x, selftest_button_y);
  return wait_for_output(watcher, "selftest: ", from, now_s() + 120);
}

int memory(const Options& options) {
  Run run;
  if (!run.start(options)) return 1;
  Watcher watcher(run.child.stdout_fd, "");
  sleep_s(run.exec_time + 5 - now_s());
  std::printf("%s, %d sensors:\n", options.label.c_str(), options.sensors);
  report(options, "rss5_mb", memory_mb(run.child.pid).first, "MB", "peak RSS at 5 s");
  Pointer pointer(run.screen.display, run.window);
  // Paced so that each motion is a repaint of its own.
  sweep_graph(pointer, 1000, 0.004);
  settle(watcher, pointer);
  auto [hwm1000, rss1000] = memory_mb(run.child.pid);
  report(options, "rss1000_mb", hwm1000, "MB", "peak RSS after 1,000 repaints");
  // The soak: motion all over the graph, new runs and self-tests between the sweeps.
  const int rounds = 10;
  for (int round = 0; round < rounds; ++round) {
    sweep_graph(pointer, options.soak / rounds, 0.0005, round * 1000);
    pointer.click(sample_button_x, sample_button_y);
    settle(watcher, pointer);
  }
  auto [hwm_soak, rss_soak] = memory_mb(run.child.pid);
  report(options, "rss_soak_mb", hwm_soak, "MB", "peak RSS after the soak");
  report(options, "soak_growth_kb", (rss_soak - rss1000) * 1024, "kB",
         "RSS growth from 1,000 repaints to the end of the soak");
  std::printf("  (soak: %d motion events over the graph, %d new runs, %d self-tests)\n", options.soak,
              rounds, rounds);
  return 0;
}

struct StormResult {
  double lag_ms = NAN;
  double baseline_ms = NAN;
  double worst_late_ms = NAN;
  double storm_ms = NAN;
  double storm_cpu_ms = NAN;
};

StormResult storm_once(const Options& options) {
  StormResult result;
  Run run;
  if (!run.start(options)) return result;
  Watcher watcher(run.child.stdout_fd, run.sensor_file());
  // Discovery and the first reading open the file at once; later reads are due 1 s apart.
  const double deadline = now_s() + 10;
  while (watcher.reads().empty() && now_s() < deadline) sleep_s(0.001);
  if (watcher.reads().empty()) return result;
  const double first = watcher.reads().front();
  Pointer pointer(run.screen.display, run.window);

  sleep_s(first + 0.4 - now_s());
  double sent = now_s();
  result.baseline_ms = (settle(watcher, pointer) - sent) * 1e3;

  sleep_s(first + 1.3 - now_s());
  const double storm_start = now_s();
  const double cpu_before = cpu_seconds(run.child.pid);
  sweep_graph(pointer, options.events, 0);
  const double last_event = now_s();
  result.storm_cpu_ms = (cpu_seconds(run.child.pid) - cpu_before) * 1e3;
  result.storm_ms = (last_event - storm_start) * 1e3;
  result.lag_ms = (settle(watcher, pointer) - last_event) * 1e3;

  // Readings 1 to 4 of the start-up run; each open after the first two is one reading.
  sleep_s(first + 4.5 - now_s());
  std::vector<double> reads = watcher.reads();
  double worst = 0;
  for (std::size_t i = 2; i < reads.size() && i < 6; ++i) {
    const double due = first + double(i - 1);
    worst = std::max(worst, reads[i] - due);
  }
  result.worst_late_ms = reads.size() >= 6 ? worst * 1e3 : NAN;
  return result;
}

int storm(const Options& options) {
  std::vector<double> lag, baseline, late, injected, cpu;
  for (int i = 0; i < options.runs; ++i) {
    StormResult r = storm_once(options);
    lag.push_back(r.lag_ms);
    baseline.push_back(r.baseline_ms);
    late.push_back(r.worst_late_ms);
    injected.push_back(r.storm_ms);
    cpu.push_back(r.storm_cpu_ms);
  }
  std::printf("%s, %d sensors, %d motion events, median of %d runs:\n", options.label.c_str(),
              options.sensors, options.events, options.runs);
  report(options, "storm_inject_ms", median(injected), "ms", "time to inject the storm (XTest, XSync)");
  report(options, "storm_cpu_ms", median(cpu), "ms", "the program's CPU time while the storm was injected");
  report(options, "click_baseline_ms", median(baseline), "ms", "click -> self-test output, no storm");
  report(options, "storm_lag_ms", median(lag), "ms", "last injected event -> self-test output");
  report(options, "storm_reading_late_ms", median(late), "ms",
         "latest of the readings due during and after the storm, past its due time");
  return 0;
}

// The X server's process, when the script that started it said which one.
pid_t x_server_pid() {
  const char* pid = std::getenv("WITH_XVFB_PID");
  return pid ? pid_t(std::atol(pid)) : pid_t(0);
}

struct HoverResult {
  double program_ms = NAN;
  double server_ms = NAN;
};

// The program has handled everything sent before. The bare window answers nothing, so a
// round trip and a moment for it to read its queue stand in.
void settle_program(const Options& options, Watcher& watcher, Pointer& pointer) {
  if (!options.bare) {
    settle(watcher, pointer);
    return;
  }
  XSync(pointer.display, False);
  sleep_s(0.05);
}

// A pointer resting on the chart and moving a little at `rate` Hz for `seconds`: what the
// program and the X server spend on it.
HoverResult hover_over_chart(const Options& options, Run& run, Pointer& pointer) {
  HoverResult result;
  const pid_t server = x_server_pid();
  const double program_before = cpu_seconds(run.child.pid);
  const double server_before = server ? cpu_seconds(server) : NAN;
  const int moves = int(options.seconds * options.rate);
  const double start = now_s();
  for (int i = 0; i < moves; ++i) {
    const int x = graph_left + 40 + (i * 7) % (graph_right - graph_left - 80);
    const int y = graph_top + 30 + (i * 3) % (graph_bottom - graph_top - 60);
    pointer.move(x, y);
    XFlush(pointer.display);
    sleep_s(start + (i + 1) / options.rate - now_s());
  }
  XSync(pointer.display, False);
  // Let the last repaints finish before reading the clocks.
  sleep_s(0.05);
  result.program_ms = (cpu_seconds(run.child.pid) - program_before) * 1e3;
  if (server) result.server_ms = (cpu_seconds(server) - server_before) * 1e3;
  return result;
}

// The same once the start-up run is over.
HoverResult hover_once(const Options& options) {
  Run run;
  if (!run.start(options)) return {};
  Watcher watcher(run.child.stdout_fd, "");
  sleep_s(run.exec_time + 6 - now_s());
  Pointer pointer(run.screen.display, run.window);
  settle_program(options, watcher, pointer);
  return hover_over_chart(options, run, pointer);
}

void report_hover(const Options& options, const std::vector<double>& program,
                  const std::vector<double>& server) {
  std::vector<double> together;
  for (std::size_t i = 0; i < program.size(); ++i) together.push_back(program[i] + server[i]);
  report(options, "hover_program_ms", median(program), "ms", "hover: the program's CPU time");
  report(options, "hover_server_ms", median(server), "ms", "hover: the X server's CPU time");
  report(options, "hover_ms", median(together), "ms", "hover: program and X server together");
  report(options, "hover_pct", median(together) / (options.seconds * 1e3) * 100, "%",
         "hover: together, share of one core");
}

int hover(const Options& options) {
  std::vector<double> program, server;
  for (int i = 0; i < options.runs; ++i) {
    HoverResult r = hover_once(options);
    program.push_back(r.program_ms);
    server.push_back(r.server_ms);
  }
  std::printf("%s, %d sensors, pointer over the chart at %.0f Hz for %.0f s, median of %d runs:\n",
              options.label.c_str(), options.sensors, options.rate, options.seconds, options.runs);
  report_hover(options, program, server);
  return 0;
}

struct FloorResult {
  double mapped_ms = NAN;
  double rss5_mb = NAN;
  double cpu5_ms = NAN;
  HoverResult hover;
  double peak_mb = NAN;
};

// Start-up, the start-up run (five readings a second apart), a hover over the chart, then
// example data and a self-test: the peak memory of all of it, and what each step cost.
FloorResult floor_once(const Options& options) {
  FloorResult result;
  Run run;
  if (!run.start(options)) return result;
  result.mapped_ms = (run.mapped - run.exec_time) * 1e3;
  Watcher watcher(run.child.stdout_fd, "");
  sleep_s(run.exec_time + 5 - now_s());
  result.rss5_mb = memory_mb(run.child.pid).first;
  result.cpu5_ms = cpu_seconds(run.child.pid) * 1e3;
  sleep_s(run.exec_time + 6 - now_s());
  Pointer pointer(run.screen.display, run.window);
  settle_program(options, watcher, pointer);
  result.hover = hover_over_chart(options, run, pointer);
  pointer.click(example_button_x, example_button_y);
  settle_program(options, watcher, pointer);
  result.peak_mb = memory_mb(run.child.pid).first;
  if (options.mappings) {
    std::printf("%s: resident memory by mapping at the end of a run\n", options.label.c_str());
    print_mappings(resident_by_mapping(run.child.pid));
  }
  return result;
}

// Each run's figure over the bare window's of the run just before it: the machine's load
// drifts over a long comparison, and a ratio of neighbours leaves the drift out.
struct BesideBare {
  std::vector<double> mapped, hover;
  void add(const FloorResult& bare, const FloorResult& program) {
    mapped.push_back(program.mapped_ms / bare.mapped_ms);
    hover.push_back((program.hover.program_ms + program.hover.server_ms) /
                    (bare.hover.program_ms + bare.hover.server_ms));
  }
};

FloorResult bare_floor_once(const Options& options) {
  Options bare = options;
  bare.bare = true;
  bare.mappings = false;
  bare.command = {options.beside_bare};
  return floor_once(bare);
}

int floor_figures(const Options& options) {
  std::vector<double> mapped, rss5, cpu5, program, server, peak;
  BesideBare beside;
  for (int i = 0; i < options.runs; ++i) {
    const FloorResult bare = options.beside_bare.empty() ? FloorResult{} : bare_floor_once(options);
    FloorResult r = floor_once(options);
    if (!options.beside_bare.empty()) beside.add(bare, r);
    mapped.push_back(r.mapped_ms);
    rss5.push_back(r.rss5_mb);
    cpu5.push_back(r.cpu5_ms);
    program.push_back(r.hover.program_ms);
    server.push_back(r.hover.server_ms);
    peak.push_back(r.peak_mb);
  }
  std::printf("%s, %d sensors, median of %d runs:\n", options.label.c_str(), options.sensors, options.runs);
  report(options, "mapped_ms", median(mapped), "ms", "exec -> window mapped");
  report(options, "rss5_mb", median(rss5), "MB", "peak RSS at 5 s");
  report(options, "cpu5_ms", median(cpu5), "ms", "CPU time in the first 5 s");
  report_hover(options, program, server);
  report(options, "peak_mb", median(peak), "MB", "peak RSS after the hover, example data and a self-test");
  if (!options.beside_bare.empty()) {
    report(options, "mapped_vs_bare", median(beside.mapped), "x", "exec -> mapped over the bare window's, run by run");
    report(options, "hover_vs_bare", median(beside.hover), "x", "hover over the bare window's, run by run");
  }
  return 0;
}

// The program takes its screenshot and ends: its peak memory, read until it has gone
// (the peak is a high-water mark, so any reading after it holds it).
struct ShotResult {
  double peak_mb = NAN;
  double exit_s = NAN;
  std::vector<std::pair<std::string, long>> at_peak;
};

ShotResult screenshot_once(const Options& options) {
  ShotResult result;
  Run run;
  if (!run.start(options)) return result;
  for (;;) {
    const double hwm = memory_mb(run.child.pid).first;
    if (options.mappings && !std::isnan(hwm) && !(hwm <= result.peak_mb)) {
      // A process that ends while its map is read leaves it short: kept only when whole.
      auto now = resident_by_mapping(run.child.pid);
      if (!now.empty() && memory_mb(run.child.pid).first == hwm) result.at_peak = std::move(now);
    }
    if (!std::isnan(hwm)) result.peak_mb = hwm;
    if (waitpid(run.child.pid, nullptr, WNOHANG) == run.child.pid) {
      result.exit_s = now_s() - run.exec_time;
      run.child.pid = -1;
      break;
    }
    if (now_s() > run.exec_time + 60) break;
    sleep_s(0.0002);
  }
  return result;
}

int screenshot(Options options) {
  char dir[] = "/tmp/proc_bench_shot.XXXXXX";
  if (!mkdtemp(dir)) return 1;
  const std::string shot = std::string(dir) + "/shot.png";
  options.command.push_back("--screenshot");
  options.command.push_back(shot);
  std::vector<double> peak, exit_s;
  bool written = true;
  ShotResult last;
  for (int i = 0; i < options.runs; ++i) {
    last = screenshot_once(options);
    written = written && access(shot.c_str(), F_OK) == 0;
    unlink(shot.c_str());
    peak.push_back(last.peak_mb);
    exit_s.push_back(last.exit_s);
  }
  rmdir(dir);
  std::printf("%s, %d sensors, --screenshot, median of %d runs:\n", options.label.c_str(), options.sensors,
              options.runs);
  report(options, "shot_peak_mb", written ? median(peak) : NAN, "MB", "peak RSS until the process ended");
  report(options, "shot_exit_s", median(exit_s), "s", "exec -> exit");
  if (options.mappings) {
    std::printf("%s: resident memory by mapping as the last run's peak was reached\n", options.label.c_str());
    print_mappings(last.at_peak);
  }
  return written ? 0 : 1;
}

bool parse(int argc, char** argv, Options& options) {
  if (argc < 2) return false;
  options.mode = argv[1];
  int i = 2;
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--runs") options.runs = std::atoi(value().c_str());
    else if (arg == "--sensors") options.sensors = std::atoi(value().c_str());
    else if (arg == "--seconds") options.seconds = std::atof(value().c_str());
    else if (arg == "--live") options.live = true;
    else if (arg == "--soak") options.soak = std::atoi(value().c_str());
    else if (arg == "--events") options.events = std::atoi(value().c_str());
    else if (arg == "--rate") options.rate = std::atof(value().c_str());
    else if (arg == "--label") options.label = value();
    else if (arg == "--bare") options.bare = true;
    else if (arg == "--mappings") options.mappings = true;
    else if (arg == "--fixed-addresses") options.fixed_addresses = true;
    else if (arg == "--beside-bare") options.beside_bare = value();
    else return false;
  }
  for (; i < argc; ++i) options.command.push_back(argv[i]);
  return !options.command.empty();
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  if (!parse(argc, argv, options)) {
    std::fprintf(stderr, "usage: proc_bench startup|idle|memory|storm|hover|floor|screenshot [options] -- PROGRAM ARGS...\n");
    return 2;
  }
  signal(SIGPIPE, SIG_IGN);
  if (options.mode == "startup") return startup(options);
  if (options.mode == "idle") return idle(options);
  if (options.mode == "memory") return memory(options);
  if (options.mode == "storm") return storm(options);
  if (options.mode == "hover") return hover(options);
  if (options.mode == "floor") return floor_figures(options);
  if (options.mode == "screenshot") return screenshot(options);
  std::fprintf(stderr, "proc_bench: unknown figure %s\n", options.mode.c_str());
  return 2;
}
