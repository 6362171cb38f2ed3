/*
 * Times the toolkit's drawing code with Google Benchmark: rendering a smooth box, measuring and
 * fitting text, allocating colours, repainting and exposing a window, and painting a chart of many
 * lines. Cases that need X share one Scene, built on first use, and skip with an error when its
 * display or font is missing. Cases that draw end each iteration with XSync, so that the server's
 * work is timed too. The rounded look and the render mode are shared settings that outlast the
 * case that changes them.
 */
#include <benchmark/benchmark.h>

#include <X11/Xlib.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/window/monitor_layout.h"
#include "tests/support/xvfb_server.h"
#include "toolkit/render/color.h"
#include "toolkit/render/font_cache.h"
#include "toolkit/render/frame.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/smooth_draw.h"
#include "toolkit/render/smooth_rect.h"
#include "toolkit/render/style.h"
#include "toolkit/render/text_width.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/rolling_series.h"

namespace {

// In an X font name, c-70 means character cells 70 tenths of a pixel wide, so each character takes
// 7 pixels.
const char* const app_font = "-misc-fixed-medium-r-normal--13-120-75-75-c-70-iso8859-1";

// The smooth shapes of the monitor window: graph panel, the two entries, the four buttons.
constexpr std::array<WidgetBox, 7> window_boxes = {
    widget_box("zone_graph"),    widget_box("count_entry"),  widget_box("interval_entry"),
    widget_box("sample_button"), widget_box("stop_button"),  widget_box("example_button"),
    widget_box("selftest_button"),
};

// A 960 x 680 window on a private Xvfb, with the dark-theme smooth look switched on.
struct Scene {
  Display* display = nullptr;
  Window window = 0;
  GC gc = nullptr;
  const LoadedFont* font = nullptr;

  // The static is built by the first call, so a run filtered to cases without a Scene starts no X
  // server.
  static Scene& get() {
    static Scene scene;
    return scene;
  }

 private:
  // Without a display the constructor stops early and every handle stays null, which the cases
  // test. The font is loaded only once a display is open, so a case that finds a font needs no
  // separate display check.
  Scene() {
    display = XvfbServer::shared().open_display();
    if (!display) return;
    const int screen = DefaultScreen(display);
    window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 960, 680, 0,
                                 BlackPixel(display, screen), WhitePixel(display, screen));
    XMapWindow(display, window);
    // Waits until the server has handled the create and map requests, so that they don't fall into
    // the first timed loop.
    XSync(display, False);
    gc = DefaultGC(display, screen);
    font = load_font(display, app_font);
    RoundedLook& look = rounded_look();
    look.enabled = true;
    look.shadow_opacity = 0.45;
    look.backdrop = Rgb{13, 17, 23};
  }
};

// Fixes the colours and the remaining numbers, so that keys differ only in size, radius and
// opacity.
SmoothRectKey key_for(int w, int h, int r, double o) {
  return SmoothRectKey{w, h, r, 1, 6, 16, o, Rgb{33, 38, 45}, Rgb{21, 26, 33}, Rgb{230, 237, 243},
                       Rgb{13, 17, 23}};
}

void BM_RenderSmoothRect(benchmark::State& state) {
  const int w = int(state.range(0));
  const int h = int(state.range(1));
  const SmoothRectKey key = key_for(w, h, adaptive_radius(w, h, 13), 0.45);
  for (auto _ : state) benchmark::DoNotOptimize(render_smooth_rect(key, true));
}
// The boxes cover 161,000, 6,120 and 1,870 pixels, which shows how the cost follows the area. No
// Scene is used, so this case runs without X.
BENCHMARK(BM_RenderSmoothRect)->Args({920, 175})->Args({180, 34})->Args({55, 34})
    ->Unit(benchmark::kMicrosecond);

void BM_TextWidthHit(benchmark::State& state) {
  Scene& scene = Scene::get();
  if (!scene.font) return state.SkipWithError("no X server or font");
  const std::string text = "thermal_zone0 (x86_pkg_temp)  47.0 C";
  // Measured once before the loop, so that the loop times only repeats of a string already seen.
  text_width(scene.font, text);
  for (auto _ : state) benchmark::DoNotOptimize(text_width(scene.font, text));
}
BENCHMARK(BM_TextWidthHit);

// Each iteration cuts the text back to its stem and appends the next number, so no string repeats
// within a run. Building the string is part of the measured time.
void BM_TextWidthMiss(benchmark::State& state) {
  Scene& scene = Scene::get();
  if (!scene.font) return state.SkipWithError("no X server or font");
  std::string text = "thermal_zone0 (x86_pkg_temp) ";
  const std::size_t stem = text.size();
  long n = 0;
  for (auto _ : state) {
    text.resize(stem);
    text += std::to_string(n++);
    benchmark::DoNotOptimize(text_width(scene.font, text));
  }
}
BENCHMARK(BM_TextWidthMiss);

void BM_AllocColorHit(benchmark::State& state) {
  Scene& scene = Scene::get();
  if (!scene.display) return state.SkipWithError("no X server");
  const int screen = DefaultScreen(scene.display);
  // Takes the colour's first allocation out of the timed loop.
  alloc_color(scene.display, screen, 22, 27, 34);
  for (auto _ : state) benchmark::DoNotOptimize(alloc_color(scene.display, screen, 22, 27, 34));
}
BENCHMARK(BM_AllocColorHit);

void BM_FitTextLongCaption(benchmark::State& state) {
  Scene& scene = Scene::get();
  if (!scene.font) return state.SkipWithError("no X server or font");
  Style style;
  style.font = scene.font;
  // 118 characters, or 826 pixels at 7 pixels each.
  const std::string caption =
      "sampling live: 3/5 samples, next in 1 s... acpitz 45.0 C, x86_pkg_temp 52.0 C, "
      "nvme Composite 38.9 C, iwlwifi_1 41.0 C";
  for (auto _ : state) benchmark::DoNotOptimize(fit_text(style, caption, 180));
}
BENCHMARK(BM_FitTextLongCaption)->Unit(benchmark::kMicrosecond);

// Draws into whichever drawable it is given: the window itself, or the target that repaint_frame
// hands to its callback. Boxes are stored as position and size but drawn by two corners, hence the
// additions.
void draw_window_boxes(Scene& scene, Drawable target) {
  for (const WidgetBox& b : window_boxes) {
    const int r = adaptive_radius(b.width, b.height, 13);
    draw_smooth_rect(scene.display, target, scene.gc, b.x, b.y, b.x + b.width,
                     b.y + b.height, r, Rgb{33, 38, 45}, Rgb{21, 26, 33}, Rgb{230, 237, 243},
                     1.0, nullptr);
  }
}

// Cached buffers: what every repaint after the first costs, read-backs and puts included.
void BM_RepaintSmoothPrimitives(benchmark::State& state) {
  Scene& scene = Scene::get();
  if (!scene.display) return state.SkipWithError("no X server");
  for (auto _ : state) {
    draw_window_boxes(scene, scene.window);
    // Xlib only queues requests. Without waiting for the server here, the loop would time the
    // queueing and not the drawing.
    XSync(scene.display, False);
  }
}
BENCHMARK(BM_RepaintSmoothPrimitives)->Unit(benchmark::kMicrosecond);

void BM_ExposeAnsweredByRepaint(benchmark::State& state) {
  Scene& scene = Scene::get();
  if (!scene.display) return state.SkipWithError("no X server");
  // The mode stays set after this case, so the retained case below has to choose its own.
  render_mode() = RenderMode::immediate;
  for (auto _ : state) {
    repaint_frame(scene.display, scene.window, 0xffffff,
                  [&](Drawable target) { draw_window_boxes(scene, target); });
    XSync(scene.display, False);
  }
}
BENCHMARK(BM_ExposeAnsweredByRepaint)->Unit(benchmark::kMicrosecond);

void BM_ExposeAnsweredFromBackBuffer(benchmark::State& state) {
  Scene& scene = Scene::get();
  if (!scene.display) return state.SkipWithError("no X server");
  render_mode() = RenderMode::retained;
  // The result is ignored here because no frame has been painted in this case yet. The repaint
  // that follows supplies the one the loop presents, and there a false result ends the case with
  // an error.
  present_expose(scene.display, scene.window, 0, 0, 960, 680);
  repaint_frame(scene.display, scene.window, 0xffffff,
                  [&](Drawable target) { draw_window_boxes(scene, target); });
  XSync(scene.display, False);
  for (auto _ : state) {
    if (!present_expose(scene.display, scene.window, 0, 0, 960, 680)) {
      return state.SkipWithError("the back buffer did not answer");
    }
    XSync(scene.display, False);
  }
}
BENCHMARK(BM_ExposeAnsweredFromBackBuffer)->Unit(benchmark::kMicrosecond);

// [SECTION] The chart over a span of readings
// 32 lines of temperature-like readings at 1 s (a slow drift and noise) in the monitor
// window's chart: the last 10 min (600 points, fewer than the plot's columns) against the
// last 24 h (86,400 points, drawn as envelopes). Both are rolling series, as a watch
// keeps them, with clock labels from a function. Painted into an off-screen pixmap, as a
// frame is, in the plain look and in the rounded dark one.

constexpr int chart_series = 32;
// One reading a second: 24 x 60 x 60.
constexpr int day_points = 86400;

// Hashes series and second into noise, so the same arguments give the same reading and every run
// paints the same lines. The unsigned products wrap, which is well defined. Noise adds at most
// 0.75 either way and the sine 8, so series 0 stays within 31.25 to 48.75 and series 31 within
// 77.75 to 95.25. One sine period lasts about 9.4 hours.
double reading(int series, int second) {
  std::uint32_t h = std::uint32_t(series) * 2654435761u ^ std::uint32_t(second) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  h ^= h >> 15;
  const double noise = double(h & 0xffff) / 65535.0 - 0.5;
  return 40 + 1.5 * series + 8 * std::sin(second / 5400.0 + series) + 1.5 * noise;
}

// Keeps together the graph and what it is given pointers to. Members are destroyed in reverse
// order, so the graph goes before its lines and styles. The pixmap is not freed with the struct:
// each case does that itself.
struct Chart {
  StyleSet styles;
  std::vector<std::unique_ptr<RollingSeries>> lines;
  Graph graph;
  Pixmap target = 0;
};

// Needs an open display and at most day_points points, or the first second would be negative. With
// 600 points the seconds run from 85,800 to 86,399. The chart lives on the heap so that the
// address of its styles, handed to the graph, survives the return.
std::unique_ptr<Chart> make_chart(Scene& scene, int points) {
  auto chart = std::make_unique<Chart>();
  const int screen = DefaultScreen(scene.display);
  StyleSet& styles = chart->styles;
  styles.display = scene.display;
  styles.window = scene.window;
  styles.screen = screen;
  styles.gc = scene.gc;
  add_style(styles, "default", {33, 38, 45}, {48, 54, 61}, {48, 54, 61}, {230, 237, 243}, 6, 1,
            app_font);
  const WidgetBox box = widget_box("zone_graph");
  chart->graph = make_graph(scene.display, screen, scene.window, scene.gc, &styles, box.x, box.y,
                            box.width, box.height);
  Graph& graph = chart->graph;
  // Drops any series and labels the new graph came with, leaving just the lines added below.
  graph.series.clear();
  graph.x_labels.clear();
  for (int k = 0; k < chart_series; ++k) {
    auto line = std::make_unique<RollingSeries>(points);
    // The span ending with the day's last reading, so that both charts end alike.
    for (int second = day_points - points; second < day_points; ++second)
      line->append(reading(k, second));
    // For k from 0 to 31 red rises from 60 to 246 and blue falls from 220 to 65, so both stay
    // within a byte.
    add_rolling_series(graph, "zone" + std::to_string(k),
                       Rgb{60 + 6 * k, 120, 220 - 5 * k}, line.get());
    chart->lines.push_back(std::move(line));
  }
  // All lines get the same number of readings, so the first can number the points for all. The
  // label function keeps this raw pointer, which stays valid because the chart owns the line.
  const RollingSeries* clock = chart->lines.front().get();
  graph.x_label_of = [clock](int i) {
    // The remainder wraps the clock at midnight: number 3,725 gives 01:02:05, and 86,400 gives
    // 00:00:00.
    const long second = long((clock->first_number() + i) % day_points);
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", second / 3600, second / 60 % 60,
                  second % 60);
    return std::string(text);
  };
  // As large as the window, because the graph keeps its window coordinates when painted here.
  chart->target = XCreatePixmap(scene.display, scene.window, 960, 680,
                                unsigned(DefaultDepth(scene.display, screen)));
  return chart;
}

void BM_PaintChart(benchmark::State& state) {
  Scene& scene = Scene::get();
  if (!scene.font) return state.SkipWithError("no X server or font");
  const int points = int(state.range(0));
  const bool rounded = state.range(1) != 0;
  std::unique_ptr<Chart> chart = make_chart(scene, points);
  // Set after Scene::get(), whose first call switches the look on.
  rounded_look().enabled = rounded;
  state.SetLabel(std::to_string(chart_series) + " x " + std::to_string(points) +
                 (rounded ? " points, rounded dark" : " points, plain"));
  // One paint outside the loop keeps first-time work out of the figure.
  paint(chart->graph, chart->target);
  XSync(scene.display, False);
  for (auto _ : state) {
    paint(chart->graph, chart->target);
    XSync(scene.display, False);
  }
  // Puts back the look that Scene set up, for the cases that run later.
  rounded_look().enabled = true;
  XFreePixmap(scene.display, chart->target);
}
// Four cases: each span in the plain look (0) and in the rounded one (1).
BENCHMARK(BM_PaintChart)
    ->ArgsProduct({{600, day_points}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// What the client computes for the 24 h chart's lines before it sends a request: each
// line's envelope (the lowest and highest reading under every pixel column) and the strokes
// that draw it. No drawing: the figure is this process's alone.
void BM_ChartEnvelopes(benchmark::State& state) {
  Scene& scene = Scene::get();
  if (!scene.font) return state.SkipWithError("no X server or font");
  std::unique_ptr<Chart> chart = make_chart(scene, day_points);
  Graph& graph = chart->graph;
  // The layout is computed once, untimed. The columns are computed anew in each iteration and
  // shared by all 32 lines.
  const GraphFrame frame = layout_graph(graph, widget_metrics(graph.common));
  state.SetLabel(std::to_string(chart_series) + " x " + std::to_string(day_points) + " points, " +
                 std::to_string(plot_columns(graph, frame).size()) + " columns");
  for (auto _ : state) {
    const std::vector<PlotColumn> columns = plot_columns(graph, frame);
    for (const GraphSeries& line : graph.series)
      benchmark::DoNotOptimize(envelope_strokes(frame, line_envelope(line, columns)));
  }
  XFreePixmap(scene.display, chart->target);
}
BENCHMARK(BM_ChartEnvelopes)->Unit(benchmark::kMicrosecond);

}  // namespace

// Stands outside the unnamed namespace because it defines the program's main.
BENCHMARK_MAIN();
