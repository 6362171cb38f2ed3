// The monitor window itself, built as the entry builds it, on a private Xvfb: repaint_all
// in each render mode, an Expose answered from the back buffer, and where a repaint's time
// goes. Options the program takes (--theme NAME) pick the look; --zones 32 fills the
// report with 32 sensors of a fixture tree first.
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/cli/heatstrip_options.h"
#include "app/window/input_routing.h"
#include "app/monitor/monitor_actions.h"
#include "app/monitor/monitor_state.h"
#include "app/window/monitor_window.h"
#include "app/monitor/sampling.h"
#include "app/window/repaint.h"
#include "app/window/window_actions.h"
#include "app/window/window_view.h"
#include "app/window/x_window.h"
#include "bench/bench_figures.h"
#include "tests/support/sysfs_tree.h"
#include "tests/support/xvfb_server.h"
#include "toolkit/options/common_options.h"
#include "toolkit/options/parse_common_options.h"
#include "toolkit/render/font_cache.h"
#include "toolkit/render/composite_cache.h"
#include "toolkit/render/frame.h"
#include "toolkit/render/rgb.h"
#include "toolkit/render/smooth_draw.h"
#include "toolkit/render/style.h"
#include "toolkit/render/text_width.h"
#include "toolkit/render/x_errors.h"

// [SECTION] Accounting of wrapped calls
// The link step (-Wl,--wrap=...) sends the toolkit's calls of these functions through the
// __wrap_ versions below, which time them while `accounting` is on.
namespace {

enum Part {
  composite,        // draw_smooth_rect, read-back, blend and put included
  read_back,        // its XGetImage round trips
  put_image,        // its XPutImage requests
  geometry,         // its XGetGeometry round trips
  colour_lookup,    // alloc_color (a cache hit, or one XAllocColor round trip)
  colour_trip,      // XAllocColor round trips
  text_lookup,      // text_width and fit_text calls from other files
  attributes_trip,  // XGetWindowAttributes round trips (back buffer)
  part_count
};

const char* const part_names[part_count] = {
    "read-back composites (draw_smooth_rect)", "  of which XGetImage round trips",
    "  of which XPutImage",                    "  of which XGetGeometry round trips",
    "colour lookups (alloc_color)",            "  of which XAllocColor round trips",
    "text-width lookups (text_width, fit_text)", "XGetWindowAttributes round trips"};
const char* const part_keys[part_count] = {"composite", "read_back",       "put_image",
                                           "geometry",  "colour_lookup",   "colour_trip",
                                           "text_lookup", "attributes_trip"};

struct Account {
  long calls = 0;
  double seconds = 0;
};

bool accounting = false;
Account accounts[part_count];

template <typename Call>
auto timed(Part part, Call&& call) {
  if (!accounting) return call();
  const auto start = std::chrono::steady_clock::now();
  auto result = call();
  accounts[part].calls += 1;
  accounts[part].seconds +=
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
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
uint32_t __real__Z11alloc_colorP9_XDisplayiiii(Display*, int, int, int, int);
int __real__Z10text_widthPK10LoadedFontSt17basic_string_viewIcSt11char_traitsIcEE(
    const LoadedFont*, std::string_view);
std::string __real__Z8fit_textB5cxx11RK5StyleSt17basic_string_viewIcSt11char_traitsIcEEi(
    const Style&, std::string_view, int);
bool __real__Z16draw_smooth_rectP9_XDisplaymP4_XGCiiiii3RgbS3_S3_dPKS3_(
    Display*, Drawable, GC, int, int, int, int, int, Rgb, Rgb, Rgb, double, const Rgb*);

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
uint32_t __wrap__Z11alloc_colorP9_XDisplayiiii(Display* d, int screen, int r, int g, int b) {
  return timed(colour_lookup, [&] { return __real__Z11alloc_colorP9_XDisplayiiii(d, screen, r, g, b); });
}
int __wrap__Z10text_widthPK10LoadedFontSt17basic_string_viewIcSt11char_traitsIcEE(
    const LoadedFont* font, std::string_view text) {
  return timed(text_lookup, [&] {
    return __real__Z10text_widthPK10LoadedFontSt17basic_string_viewIcSt11char_traitsIcEE(font, text);
  });
}
std::string __wrap__Z8fit_textB5cxx11RK5StyleSt17basic_string_viewIcSt11char_traitsIcEEi(
    const Style& style, std::string_view text, int avail) {
  return timed(text_lookup, [&] {
    return __real__Z8fit_textB5cxx11RK5StyleSt17basic_string_viewIcSt11char_traitsIcEEi(style, text, avail);
  });
}
bool __wrap__Z16draw_smooth_rectP9_XDisplaymP4_XGCiiiii3RgbS3_S3_dPKS3_(
    Display* d, Drawable w, GC gc, int x0, int y0, int x1, int y1, int r, Rgb top, Rgb bottom,
    Rgb border, double opacity, const Rgb* backdrop) {
  return timed(composite, [&] {
    return __real__Z16draw_smooth_rectP9_XDisplaymP4_XGCiiiii3RgbS3_S3_dPKS3_(
        d, w, gc, x0, y0, x1, y1, r, top, bottom, border, opacity, backdrop);
  });
}
}

// [SECTION] The window
namespace {

std::string look_name = "plain";
int fixture_zones = 0;

void wait_for_expose() {
  for (;;) {
    XEvent event;
    XNextEvent(app_display, &event);
    if (event.type == Expose && event.xexpose.window == app_window) return;
  }
}

// The report of a finished run over a fixture tree, without the console table.
void fill_report(int zones) {
  SysfsTree tree;
  add_sensors(tree, {.hwmon_inputs = zones});
  MonitorView view = window_monitor_view();
  view.out = nullptr;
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
  app_theme = common.theme;
  if (!open_app_display()) return false;
  install_x_error_handler();
  create_app_window(window_request(common));
  show_app_window(window_request(common));
  setup_app_styles();
  build_monitor_window(RunPlan{}, run_button_action);
  wait_for_expose();
  if (fixture_zones > 0) fill_report(fixture_zones);
  // As after the first Expose: from now on repaints keep the back buffer.
  presented = true;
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

// Everything painted again, as after an exposure the back buffer cannot answer.
void repaint_everything_synced() {
  invalidate_frame();
  repaint_synced();
}

// [SECTION] Benchmarks
// A repaint of everything; the shapes unchanged since the last frame are copied from the
// server.
void BM_RepaintAll(benchmark::State& state) {
  render_mode() = modes[state.range(0)];
  state.SetLabel(mode_names[state.range(0)]);
  repaint_everything_synced();
  for (auto _ : state) repaint_everything_synced();
}

// The same with no shape kept from an earlier frame: every one composited anew.
void BM_RepaintAllCold(benchmark::State& state) {
  render_mode() = RenderMode::retained;
  for (auto _ : state) {
    composite_cache().clear(app_display);
    repaint_everything_synced();
  }
}

// The pointer moving over the chart: the loop's motion routing and repaint.
void BM_RepaintHover(benchmark::State& state) {
  render_mode() = RenderMode::retained;
  repaint_everything_synced();
  int step = 0;
  for (auto _ : state) {
    route_motion(60 + (step * 37) % 840, 130 + (step * 11) % 110);
    ++step;
    repaint_synced();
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
    if (!present_expose(app_display, app_window, 0, 0, default_window_width, default_window_height)) {
      repaint_all();
    }
    XSync(app_display, False);
  }
}

BENCHMARK(BM_RepaintAll)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintAllCold)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RepaintHover)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExposeFromBackBuffer)->DenseRange(1, 2)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ExposeImmediate)->Unit(benchmark::kMicrosecond);

// [SECTION] Where a repaint's time goes
void print_breakdown(const std::string& prefix) {
  constexpr int repaints = 300;
  render_mode() = RenderMode::retained;
  repaint_everything_synced();
  for (Account& account : accounts) account = {};
  accounting = true;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < repaints; ++i) repaint_everything_synced();
  const double total = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  accounting = false;

  const double per_repaint_us = total / repaints * 1e6;
  std::printf("\nWhere a repaint of everything goes (retained mode, %s look, %d repaints, XSync after each): %.0f us each\n",
              look_name.c_str(), repaints, per_repaint_us);
  std::printf("  %-44s %10s %12s %8s\n", "part", "calls", "us/repaint", "share");
  for (int part = 0; part < part_count; ++part) {
    const Account& a = accounts[part];
    const double us = a.seconds / repaints * 1e6;
    std::printf("  %-44s %10.1f %12.1f %7.1f%%\n", part_names[part], double(a.calls) / repaints, us,
                100 * us / per_repaint_us);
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
  std::printf("window_bench: %s look, %d fixture zones\n", look_name.c_str(), fixture_zones);
  int status = run_benchmarks_recording_medians(int(bench.size()), bench.data(), prefix);
  print_breakdown(prefix);
  return status;
}
