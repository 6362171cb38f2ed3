// The monitor window itself, started as the entry starts it, on a private Xvfb:
// repaint_all in each render mode, an Expose answered from the back buffer, a hover over
// the chart, and where a repaint's time goes. Options the program takes (--theme NAME)
// pick the look; --zones 32 fills the report with 32 sensors of a fixture tree first
// (more than 32 are shown as --distinct shows them);
// --watch-spans measures instead the repaint of a watch's chart over two spans.
// It also counts what goes to the server: requests, bytes and round trips of the start-up
// and of a hover event.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <xcb/xcbext.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/cli/heatstrip_options.h"
#include "app/monitor/monitor_actions.h"
#include "app/monitor/monitor_state.h"
#include "app/monitor/sampling.h"
#include "app/window/event_loop.h"
#include "app/window/monitor_layout.h"
#include "app/window/monitor_window.h"
#include "app/window/repaint.h"
#include "app/window/window_actions.h"
#include "app/window/window_view.h"
#include "app/window/x_window.h"
#include "bench/bench_figures.h"
#include "tests/support/sysfs_tree.h"
#include "tests/support/window_events.h"
#include "tests/support/xvfb_server.h"
#include "toolkit/options/common_options.h"
#include "toolkit/options/parse_common_options.h"
#include "toolkit/render/frame.h"
#include "toolkit/render/smooth_rect.h"

// [SECTION] Accounting of wrapped libX11 calls
// The link step (-Wl,--wrap=...) sends the program's calls of these functions through the
// __wrap_ versions below, which time them while `accounting` is on.
namespace {

enum Part {
  read_back,        // XGetImage round trips (smooth shapes over what was painted before)
  put_image,        // XPutImage requests (composited smooth shapes)
  geometry,         // XGetGeometry round trips
  colour_trip,      // XAllocColor round trips
  attributes_trip,  // XGetWindowAttributes round trips (one a frame)
  part_count
};

const char* const part_names[part_count] = {
    "XGetImage round trips (read-backs)", "XPutImage (composited shapes)",
    "XGetGeometry round trips", "XAllocColor round trips", "XGetWindowAttributes round trips"};
const char* const part_keys[part_count] = {"read_back", "put_image", "geometry", "colour_trip",
                                           "attributes_trip"};

struct Account {
  long calls = 0;
  double seconds = 0;
};

bool accounting = false;
Account accounts[part_count];

double seconds_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

template <typename Call>
auto timed(Part part, Call&& call) {
  if (!accounting) return call();
  const auto start = std::chrono::steady_clock::now();
  auto result = call();
  accounts[part].calls += 1;
  accounts[part].seconds += seconds_since(start);
  return result;
}

}  // namespace

extern "C" {
XImage* __real_XGetImage(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
int __real_XPutImage(Display*, Drawable, GC, XImage*, int, int, int, int, unsigned, unsigned);
Status __real_XGetGeometry(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*,
                           unsigned*, unsigned*);
Status __real_XGetWindowAttributes(Display*, Window, XWindowAttributes*);
Status __real_XAllocColor(Display*, Colormap, XColor*);

XImage* __wrap_XGetImage(Display* d, Drawable w, int x, int y, unsigned width, unsigned height,
                         unsigned long planes, int format) {
  return timed(read_back, [&] { return __real_XGetImage(d, w, x, y, width, height, planes, format); });
}
int __wrap_XPutImage(Display* d, Drawable w, GC gc, XImage* image, int sx, int sy, int dx, int dy,
                     unsigned width, unsigned height) {
  return timed(put_image, [&] { return __real_XPutImage(d, w, gc, image, sx, sy, dx, dy, width, height); });
}
Status __wrap_XGetGeometry(Display* d, Drawable w, Window* root, int* x, int* y, unsigned* width,
                           unsigned* height, unsigned* border, unsigned* depth) {
  return timed(geometry, [&] {
    return __real_XGetGeometry(d, w, root, x, y, width, height, border, depth);
  });
}
Status __wrap_XGetWindowAttributes(Display* d, Window w, XWindowAttributes* attributes) {
  return timed(attributes_trip, [&] { return __real_XGetWindowAttributes(d, w, attributes); });
}
Status __wrap_XAllocColor(Display* d, Colormap map, XColor* colour) {
  return timed(colour_trip, [&] { return __real_XAllocColor(d, map, colour); });
}
}

// [SECTION] Traffic to the server
// libX11 hands every request to xcb_writev and waits for every reply in
// xcb_wait_for_reply(64). Defined here and exported (see CMakeLists.txt), these are the
// ones libX11 calls: they count, then pass the call on. A round trip is a wait for a reply
// that has not come yet; replies to requests sent together (XInternAtoms) come in one.
namespace {

struct Traffic {
  uint64_t requests = 0;
  uint64_t bytes = 0;
  uint64_t round_trips = 0;
  Traffic operator-(const Traffic& earlier) const {
    return {requests - earlier.requests, bytes - earlier.bytes, round_trips - earlier.round_trips};
  }
};
Traffic traffic;

template <typename Function>
Function next_definition(const char* name) {
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, name));
}

// A reply already in hand costs no round trip; only a wait for one not yet come counts.
template <typename Wait, typename Poll, typename Request>
void* counted_wait(Wait wait, Poll poll, xcb_connection_t* c, Request request,
                   xcb_generic_error_t** e) {
  void* reply = nullptr;
  if (poll(c, request, &reply, e)) return reply;
  ++traffic.round_trips;
  return wait(c, request, e);
}

}  // namespace

extern "C" {
int xcb_writev(xcb_connection_t* c, struct iovec* vector, int count, uint64_t requests) {
  static const auto real = next_definition<decltype(&xcb_writev)>("xcb_writev");
  for (int i = 0; i < count; ++i) traffic.bytes += vector[i].iov_len;
  traffic.requests += requests;
  return real(c, vector, count, requests);
}
void* xcb_wait_for_reply(xcb_connection_t* c, unsigned int request, xcb_generic_error_t** e) {
  static const auto real = next_definition<decltype(&xcb_wait_for_reply)>("xcb_wait_for_reply");
  static const auto poll = next_definition<decltype(&xcb_poll_for_reply)>("xcb_poll_for_reply");
  return counted_wait(real, poll, c, request, e);
}
void* xcb_wait_for_reply64(xcb_connection_t* c, uint64_t request, xcb_generic_error_t** e) {
  static const auto real = next_definition<decltype(&xcb_wait_for_reply64)>("xcb_wait_for_reply64");
  static const auto poll = next_definition<decltype(&xcb_poll_for_reply64)>("xcb_poll_for_reply64");
  return counted_wait(real, poll, c, request, e);
}
}

// [SECTION] The window
namespace {

std::string look_name = "plain";

void print_traffic(const char* what, const Traffic& t, int events) {
  std::printf("  %-72s %7.1f requests %9.1f bytes %6.1f round trips\n", what, double(t.requests) / events,
              double(t.bytes) / events, double(t.round_trips) / events);
}
int fixture_zones = 0;

// The program's own handling of an event the server would send to the window.
void dispatch(XEvent event) {
  event.xany.display = app_display;
  event.xany.window = app_window;
  dispatch_event(event);
}

// The server's events up to the first Expose, handled as the loop handles them.
void run_until_first_expose() {
  for (;;) {
    XEvent event;
    XNextEvent(app_display, &event);
    dispatch_event(event);
    if (event.type == Expose && event.xexpose.window == app_window) return;
  }
}

// The report of a finished run over a fixture tree, without the console table.
void fill_report(int zones) {
  SysfsTree tree;
  add_sensors(tree, {.hwmon_inputs = zones});
  MonitorView view = window_monitor_view();
  view.out = nullptr;
  // More than the design's 32 slots hold: all of them, as --distinct shows them.
  monitor_state().sensor_choice.distinct = zones > max_sensors;
  RunPlan plan;
  plan.interval_s = 0;
  sample_now(monitor_state(), view, plan, monotonic_seconds(), tree.root());
}

bool build_window(int argc, char** argv) {
  if (!use_private_display()) return false;
  CommonOptions common;
  HeatstripOptions own;
  if (parse_common_options(argc, argv, application_name, application_version,
                           heatstrip_option_table(own), log_field_names, common) != 0) {
    return false;
  }
  const Traffic opened = traffic;
  if (!start_monitor_window(common, own.plan)) return false;
  const Traffic started = traffic;
  run_until_first_expose();
  XSync(app_display, False);
  const Traffic exposed = traffic - started;
  print_traffic("start-up: display open -> widgets built (the window mapped on the way)", started - opened, 1);
  print_traffic("start-up: first events up to the first Expose answered", exposed, 1);
  if (fixture_zones > 0) fill_report(fixture_zones);
  repaint_all();
  XSync(app_display, False);
  return true;
}

const RenderMode modes[] = {RenderMode::immediate, RenderMode::dirty, RenderMode::retained};
const char* const mode_names[] = {"immediate", "dirty", "retained"};

void repaint_synced() {
  repaint_all();
  XSync(app_display, False);
}

// [SECTION] Benchmarks
void BM_RepaintAll(benchmark::State& state) {
  render_mode() = modes[state.range(0)];
  state.SetLabel(mode_names[state.range(0)]);
  repaint_synced();
  for (auto _ : state) repaint_synced();
}

// The same with every smooth shape rendered anew, as for the first frame of a look.
void BM_RepaintAllCold(benchmark::State& state) {
  render_mode() = RenderMode::retained;
  for (auto _ : state) {
    smooth_rect_cache().clear();
    repaint_synced();
  }
}

// The pointer moving over the chart, as the loop handles each motion: the graph paints
// the crosshair and read-out over its picture.
void BM_RepaintHover(benchmark::State& state) {
  render_mode() = RenderMode::retained;
  repaint_synced();
  const WidgetBox chart = widget_box("zone_graph");
  int step = 0;
  for (auto _ : state) {
    dispatch(motion_event(chart.x + 40 + (step * 37) % (chart.width - 60),
                          chart.y + 30 + (step * 11) % (chart.height - 80)));
    ++step;
    XSync(app_display, False);
  }
}

// A whole-window Expose (x, y, width and height of the window) once the buffer is valid.
void BM_ExposeFromBackBuffer(benchmark::State& state) {
  render_mode() = modes[state.range(0)];
  state.SetLabel(mode_names[state.range(0)]);
  repaint_synced();
  for (auto _ : state) {
    if (!present_expose(app_display, app_window, 0, 0, default_window_width, default_window_height)) {
      return state.SkipWithError("the back buffer did not answer");
    }
    XSync(app_display, False);
  }
}

// What the loop does for an Expose in immediate mode: the answer is a full repaint.
void BM_ExposeImmediate(benchmark::State& state) {
  render_mode() = RenderMode::immediate;
  for (auto _ : state) {
    dispatch(expose_event(0, 0, default_window_width, default_window_height));
    XSync(app_display, False);
  }
}

BENCHMARK(BM_RepaintAll)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintAllCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintHover)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExposeFromBackBuffer)->DenseRange(1, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExposeImmediate)->Unit(benchmark::kMicrosecond);

// [SECTION] A watch's chart over its span
// 32 sensors whose readings drift, one a second, over a full span of 10 min or of 24 h:
// each line of the chart holds 601 or 86,401 points, the latter drawn as envelopes. The
// readings go straight into the watch's table (the files are read once, at its start).
void fill_watch(int span_s) {
  static int filled_span_s = 0;
  if (filled_span_s == span_s) return;
  filled_span_s = span_s;
  constexpr std::int64_t start_ms = 1772366400000;  // 2026-03-01T12:00:00Z
  SysfsTree tree;
  add_sensors(tree, {.hwmon_inputs = max_sensors});
  MonitorState& state = monitor_state();
  state.wall_clock = [] { return start_ms; };
  MonitorView bare;
  bare.out = nullptr;
  RunPlan plan;
  plan.watch = true;
  plan.span_s = span_s;
  sample_now(state, bare, plan, 0.0, tree.root());
  std::vector<Millidegrees> readings(state.sensors.size());
  for (int k = 1; k < samples_in_span(plan); ++k) {
    for (size_t i = 0; i < readings.size(); ++i) {
      const double drift = 8000 * std::sin(k / 300.0 + double(i)) + double((k * 7919 + int(i) * 104729) % 1500);
      readings[i] = Millidegrees(40000 + drift);
    }
    add_sample(state.samples, start_ms + std::int64_t(k) * 1000, readings);
  }
  update_report_widgets(state, window_monitor_view());
}

// The whole window, as after a reading.
void BM_RepaintWatch(benchmark::State& state) {
  fill_watch(int(state.range(0)));
  render_mode() = RenderMode::retained;
  repaint_synced();
  for (auto _ : state) repaint_synced();
}

// The chart alone, painted into the window.
void BM_PaintWatchChart(benchmark::State& state) {
  fill_watch(int(state.range(0)));
  Graph& chart = widget_at<Graph>(widget_row("zone_graph"));
  for (auto _ : state) {
    paint(chart);
    XSync(app_display, False);
  }
}

bool watch_benchmarks = false;

void register_watch_benchmarks() {
  for (auto* bench : {benchmark::RegisterBenchmark("BM_RepaintWatch", BM_RepaintWatch),
                      benchmark::RegisterBenchmark("BM_PaintWatchChart", BM_PaintWatchChart)}) {
    bench->Arg(600)->Arg(86400)->Unit(benchmark::kMicrosecond);
  }
}

// [SECTION] What a hover and a repaint send
// Motion events across the chart, each handled as the loop handles it, and full repaints:
// requests, bytes and round trips for each.
void print_hover_traffic(const std::string& prefix) {
  constexpr int events = 300;
  render_mode() = RenderMode::retained;
  repaint_synced();
  const WidgetBox chart = widget_box("zone_graph");
  XSync(app_display, False);
  Traffic before = traffic;
  for (int i = 0; i < events; ++i) {
    dispatch(motion_event(chart.x + 50 + (i * 7) % (chart.width - 100),
                          chart.y + 40 + (i * 3) % (chart.height - 80)));
  }
  XSync(app_display, False);
  // The closing XSync's GetInputFocus is not the hover's.
  Traffic hover = traffic - before;
  hover.requests -= 1;
  hover.bytes -= 4;
  hover.round_trips -= 1;
  before = traffic;
  for (int i = 0; i < events; ++i) repaint_all();
  XSync(app_display, False);
  Traffic repaint = traffic - before;
  std::printf("\nWhat goes to the server (%s look, %d fixture zones):\n", look_name.c_str(), fixture_zones);
  std::printf("  (the smooth shapes kept: %zu, %.1f kB)\n", smooth_rect_cache().size(),
              double(smooth_rect_cache().stored_bytes()) / 1024);
  print_traffic("each motion over the chart", hover, events);
  print_traffic("each full repaint", repaint, events);
  record_figure(prefix + "traffic.hover.requests", double(hover.requests) / events, "");
  record_figure(prefix + "traffic.hover.bytes", double(hover.bytes) / events, "bytes");
  record_figure(prefix + "traffic.repaint.requests", double(repaint.requests) / events, "");
  record_figure(prefix + "traffic.repaint.bytes", double(repaint.bytes) / events, "bytes");
}

// [SECTION] Where a repaint's time goes
// The program's own painters, each timed as it paints (what it costs this process; the
// server works on its requests meanwhile), with the wrapped round trips beside them.
void print_breakdown(const std::string& prefix) {
  constexpr int repaints = 300;
  render_mode() = RenderMode::retained;
  repaint_synced();
  std::vector<FramePainter> painters = monitor_painters();
  std::vector<double> painter_seconds(painters.size());
  for (std::size_t row = 0; row < painters.size(); ++row) {
    painters[row].paint = [&, row, paint = painters[row].paint](Drawable target) {
      const auto start = std::chrono::steady_clock::now();
      paint(target);
      painter_seconds[row] += seconds_since(start);
    };
  }
  for (Account& account : accounts) account = {};
  accounting = true;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repaints; ++i) {
    repaint_frame(app_display, app_window, app_background_pixel, painters);
    XSync(app_display, False);
  }
  const double total = seconds_since(start);
  accounting = false;

  const double per_repaint_us = total / repaints * 1e6;
  std::printf("\nWhere a repaint of everything goes (retained mode, %s look, %d repaints, XSync after each): %.0f us each\n",
              look_name.c_str(), repaints, per_repaint_us);
  std::printf("  %-44s %10s %12s %8s\n", "part", "calls", "us/repaint", "share");
  auto print_row = [&](const std::string& name, double calls, double us) {
    std::printf("  %-44s %10.1f %12.1f %7.1f%%\n", name.c_str(), calls, us, 100 * us / per_repaint_us);
  };
  for (std::size_t row = 0; row < painters.size(); ++row) {
    print_row(std::string("painting ") + monitor_widgets[row].name, 1, painter_seconds[row] / repaints * 1e6);
  }
  for (int part = 0; part < part_count; ++part) {
    const Account& a = accounts[part];
    const double us = a.seconds / repaints * 1e6;
    print_row(part_names[part], double(a.calls) / repaints, us);
    record_figure(prefix + "breakdown." + part_keys[part] + ".us", us, "us");
    record_figure(prefix + "breakdown." + part_keys[part] + ".calls", double(a.calls) / repaints, "");
  }
  record_figure(prefix + "breakdown.total.us", per_repaint_us, "us");
}

}  // namespace

int main(int argc, char** argv) {
  // Our own flags out; the program's options (--theme ...) go to the option parser; the
  // benchmark's own (--benchmark_...) to the benchmark library.
  std::vector<char*> program{argv[0]};
  std::vector<char*> bench{argv[0]};
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--zones" && i + 1 < argc) {
      fixture_zones = std::atoi(argv[++i]);
    } else if (arg == "--watch-spans") {
      watch_benchmarks = true;
    } else if (arg.starts_with("--benchmark")) {
      bench.push_back(argv[i]);
    } else {
      program.push_back(argv[i]);
      if (arg == "--theme" && i + 1 < argc) {
        look_name = argv[i + 1];
        program.push_back(argv[++i]);
      }
    }
  }
  if (!build_window(int(program.size()), program.data())) {
    std::fprintf(stderr, "window_bench: cannot build the monitor window on a private Xvfb\n");
    return 1;
  }
  std::string prefix = "window.";
  prefix += look_name;
  if (fixture_zones) prefix += "." + std::to_string(fixture_zones) + "zones";
  prefix += ".";
  if (watch_benchmarks) {
    // A watch's content replaces the report: these alone, and no breakdown of it.
    std::printf("window_bench: %s look, a watch of 32 sensors at 1 s over spans of 10 min and 24 h\n",
                look_name.c_str());
    register_watch_benchmarks();
    static char only_watch[] = "--benchmark_filter=Watch";
    bench.push_back(only_watch);
    return run_benchmarks_recording_medians(int(bench.size()), bench.data(), prefix + "watch.");
  }
  std::printf("window_bench: %s look, %d fixture zones\n", look_name.c_str(), fixture_zones);
  int status = run_benchmarks_recording_medians(int(bench.size()), bench.data(), prefix);
  print_hover_traffic(prefix);
  print_breakdown(prefix);
  return status;
}
