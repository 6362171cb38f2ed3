// The monitor window, started and fed events as the program does, takes shortcuts: smooth
// shapes composited without a read-back where the frame knows what lies under them (the
// background and its own earlier shapes), the header's cells composited together, and a
// hover that paints only the crosshair's strips over the graph's picture. After every
// step of a scripted session the window (and the back buffer) must be exactly what
// painting every widget from scratch gives: the widgets in order into a fresh pixmap of
// the bare background, every smooth shape composited over pixels read back from it (no
// frame is being painted, so no shape takes a shortcut). An event that changes nothing
// must send the server nothing.
//
// Each look and render mode runs in a child process of its own: the theme, the rounded
// look and the widgets are process-wide and built once per process, as in the program.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/cli/heatstrip_options.h"
#include "app/monitor/monitor_actions.h"
#include "app/monitor/monitor_state.h"
#include "app/window/event_loop.h"
#include "app/window/monitor_layout.h"
#include "app/window/repaint.h"
#include "app/window/window_actions.h"
#include "app/window/window_view.h"
#include "tests/support/window_events.h"
#include "tests/support/xvfb_server.h"
#include "tests/support/sysfs_tree.h"
#include "toolkit/options/common_options.h"
#include "toolkit/options/parse_common_options.h"
#include "toolkit/render/frame.h"
#include "toolkit/widgets/keysyms.h"

namespace {

// The boxes of the window's rows.
namespace layout {
const WidgetBox& box(int row) { return monitor_widgets[row].box; }
const WidgetBox& graph = box(widget_row("zone_graph"));
const WidgetBox& list = box(widget_row("zone_list"));
const WidgetBox& count = box(widget_row("count_entry"));
const WidgetBox& interval = box(widget_row("interval_entry"));
const WidgetBox& stop = box(widget_row("stop_button"));
const WidgetBox& example = box(widget_row("example_button"));
const WidgetBox& selftest = box(widget_row("selftest_button"));
}  // namespace layout

struct Look {
  const char* name;
  const char* theme;    // nullptr: no theme
  bool rounding_off;    // QUILLKIT_ROUNDED=off
  const char* mode;
  bool distinct = false;  // --distinct, whose list scrolls
};

// [SECTION] The child: builds the window, runs the session, reports on stderr
int failures = 0;

std::vector<uint32_t> grab(Drawable d, int width, int height) {
  std::vector<uint32_t> pixels(std::size_t(width) * height);
  XImage* image = XGetImage(app_display, d, 0, 0, unsigned(width), unsigned(height), AllPlanes, ZPixmap);
  if (!image) return {};
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels[std::size_t(y) * width + x] = uint32_t(XGetPixel(image, x, y) & 0xffffff);
  XDestroyImage(image);
  return pixels;
}

// Every widget painted from scratch over the bare background, as the design draws a frame.
std::vector<uint32_t> reference_frame(int width, int height) {
  Pixmap pixmap = XCreatePixmap(app_display, app_window, unsigned(width), unsigned(height),
                                unsigned(DefaultDepth(app_display, app_screen)));
  XSetForeground(app_display, app_gc, app_background_pixel);
  XFillRectangle(app_display, pixmap, app_gc, 0, 0, unsigned(width), unsigned(height));
  paint_monitor_widgets(pixmap);
  std::vector<uint32_t> pixels = grab(pixmap, width, height);
  XFreePixmap(app_display, pixmap);
  return pixels;
}

void compare(const std::string& step, const char* what, const std::vector<uint32_t>& got,
             const std::vector<uint32_t>& want, int width) {
  if (got.size() != want.size() || got.empty()) {
    std::fprintf(stderr, "%s: %s could not be read\n", step.c_str(), what);
    ++failures;
    return;
  }
  long differing = 0, first = -1;
  for (std::size_t i = 0; i < got.size(); ++i) {
    if (got[i] == want[i]) continue;
    if (first < 0) first = long(i);
    ++differing;
  }
  if (!differing) return;
  ++failures;
  std::fprintf(stderr, "%s: %s differs from a repaint of everything in %ld pixels, first at (%ld, %ld): %06x, want %06x\n",
               step.c_str(), what, differing, first % width, first / width, got[first], want[first]);
}

constexpr int width = 960, height = 680;

void check(const std::string& step) {
  XSync(app_display, False);
  const std::vector<uint32_t> want = reference_frame(width, height);
  compare(step, "the window", grab(app_window, width, height), want, width);
  if (back_buffer.pixmap) compare(step, "the back buffer", grab(back_buffer.pixmap, width, height), want, width);
}

// [SECTION] Events, as the server would send them, through the program's dispatch
void dispatch(XEvent event) {
  event.xany.display = app_display;
  event.xany.window = app_window;
  if (dispatch_event(event)) {
    std::fprintf(stderr, "an event ended the loop\n");
    ++failures;
  }
}
void press(int x, int y, unsigned button = 1) { dispatch(button_event(ButtonPress, x, y, button)); }
void release(int x, int y, unsigned button = 1) { dispatch(button_event(ButtonRelease, x, y, button)); }
void click(int x, int y) {
  press(x, y);
  release(x, y);
}
void motion(int x, int y) { dispatch(motion_event(x, y)); }
void leave() { dispatch(leave_event()); }
void key(unsigned long keysym) { dispatch(key_event(app_display, keysym)); }
void expose(int x, int y, int w, int h) { dispatch(expose_event(x, y, w, h)); }

int centre_x(const WidgetBox& box) { return box.x + box.width / 2; }
int centre_y(const WidgetBox& box) { return box.y + box.height / 2; }

// The server's own events up to the first Expose, handled as the loop handles them.
void run_until_first_expose() {
  for (;;) {
    XEvent event;
    XNextEvent(app_display, &event);
    dispatch_event(event);
    if (event.type == Expose && event.xexpose.window == app_window) return;
  }
}

// An event that changes nothing sends the server nothing: no paint, not even a request.
void check_quiet(const std::string& step, const std::function<void()>& event) {
  XSync(app_display, False);
  const unsigned long before = XNextRequest(app_display);
  event();
  if (XNextRequest(app_display) != before) {
    std::fprintf(stderr, "%s: %lu requests sent\n", step.c_str(), XNextRequest(app_display) - before);
    ++failures;
  }
}

void write_zones(const SysfsTree& tree, int reading, int zones = 6) {
  for (int i = 0; i < zones; ++i) {
    const std::string dir = "class/hwmon/hwmon" + std::to_string(i) + "/";
    tree.write(dir + "name", "chip" + std::to_string(i) + "\n");
    tree.write(dir + "temp1_input", std::to_string(35000 + 4000 * i + 1500 * ((reading + i) % 4)) + "\n");
  }
}

void run_session(const Look& look) {
  std::vector<std::string> args = {"heatstrip", "--render-mode", look.mode};
  if (look.theme) {
    args.push_back("--theme");
    args.push_back(look.theme);
  }
  if (look.rounding_off) setenv("QUILLKIT_ROUNDED", "off", 1);
  monitor_state().sensor_choice.distinct = look.distinct;
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  CommonOptions common;
  HeatstripOptions own;
  if (parse_common_options(int(argv.size()), argv.data(), application_name, application_version,
                           heatstrip_option_table(own), log_field_names, common) != 0 ||
      !start_monitor_window(common, own.plan)) {
    std::fprintf(stderr, "cannot set up the window\n");
    ++failures;
    return;
  }
  MonitorView view = window_monitor_view();
  view.out = nullptr;
  MonitorState& state = monitor_state();
  SysfsTree tree;
  write_zones(tree, 0);
  sample_now(state, view, own.plan, 100.0, tree.root());
  run_until_first_expose();
  check("first exposure");

  // A live run of five readings one second apart.
  for (int reading = 1; reading < 5; ++reading) {
    write_zones(tree, reading);
    live_tick(state, view, 100.0 + reading);
    check("live reading " + std::to_string(reading));
    // The crosshair moves over data (and a left margin) the last frame changed.
    motion(layout::graph.x + 200 + 90 * reading, layout::graph.y + 30 + 20 * reading);
    check("hover after reading " + std::to_string(reading));
  }

  const WidgetBox& g = layout::graph;
  for (int i = 0; i < 12; ++i) {
    motion(g.x + 30 + i * 75, g.y + 20 + (i * 37) % (g.height - 40));
    check("hover " + std::to_string(i));
  }
  // The plot's edges, the read-out pushed back from the right end, and the graph's left
  // margin, where the pointer hovers the graph but no crosshair shows.
  const struct {
    int x, y;
    const char* where;
  } edges[] = {{g.x + g.width - 9, g.y + 6, "top right corner of the plot"},
               {g.x + g.width - 40, g.y + g.height - 35, "near the x axis"},
               {g.x + 2, centre_y(g), "left margin"},
               {g.x + 70, g.y + 7, "top left of the plot"},
               {g.x + 3, g.y + 3, "left margin again"}};
  for (const auto& edge : edges) {
    motion(edge.x, edge.y);
    check(std::string("hover at the ") + edge.where);
  }
  motion(g.x + 400, 20);
  check("pointer leaves the chart");
  check_quiet("motion outside the chart again", [] { motion(layout::graph.x + 420, 30); });
  motion(centre_x(g), centre_y(g));
  check_quiet("motion to where the crosshair is", [&] { motion(centre_x(g), centre_y(g)); });
  leave();
  check("pointer leaves the window");
  check_quiet("leaving again", [] { leave(); });
  motion(centre_x(g) + 50, centre_y(g) - 20);
  check("pointer back over the chart");
  check_quiet("a press on no widget", [] { press(5, 5); });
  for (int button : {4, 4, 5}) {
    motion(centre_x(g), centre_y(g));
    press(centre_x(g), centre_y(g), button);
    check("zoom with button " + std::to_string(button));
  }
  press(g.x + 300, centre_y(g));
  for (int dx : {40, 120, -60}) {
    motion(g.x + 300 + dx, centre_y(g));
    check("pan by " + std::to_string(dx));
  }
  release(g.x + 240, centre_y(g));
  check("pan ends");
  key(keysym::lower_r);
  check("graph key");

  click(centre_x(layout::count), centre_y(layout::count));
  check("count entry focused");
  key(keysym::end);
  key(keysym::backspace);
  key('3');
  check("count typed");
  press(layout::count.x + 5, centre_y(layout::count));
  motion(layout::count.x + 40, centre_y(layout::count));
  release(layout::count.x + 40, centre_y(layout::count));
  check("count selected by dragging");
  click(centre_x(layout::interval), centre_y(layout::interval));
  key(keysym::home);
  key('0');
  key(keysym::left);
  check("interval typed");
  key(0xFF09);  // Tab
  check("focus moved on");

  const WidgetBox& l = layout::list;
  for (int row : {1, 3, 2}) {
    click(l.x + 100, l.y + 20 + 18 * row + 9);
    check("list row " + std::to_string(row));
  }
  key(keysym::down);
  check("list key");

  // More sensors than the list shows.
  write_zones(tree, 0, 32);
  sample_now(state, view, own.plan, 110.0, tree.root());
  check("32 sensors");
  const int over_x = l.x + 300, over_y = l.y + 100;
  auto notch = [&](unsigned button) {
    press(over_x, over_y, button);
    release(over_x, over_y, button);
  };
  if (look.distinct) {
    for (unsigned button : {5u, 5u, 4u, 5u}) {
      notch(button);
      check("wheel button " + std::to_string(button));
    }
    write_zones(tree, 1, 32);
    live_tick(state, view, 111.0);
    check("a reading with the list scrolled");
    for (unsigned long k : {keysym::page_down, keysym::page_down, keysym::end, keysym::up}) {
      key(k);
      check("scrolling key " + std::to_string(k));
    }
    key(keysym::end);
    check_quiet("the wheel past the last row", [&] { notch(5); });
    key(keysym::home);
    check("home");
  } else {
    check_quiet("the wheel over a list that does not scroll", [&] { notch(5); });
  }

  click(centre_x(layout::example), centre_y(layout::example));
  check("example data");
  press(centre_x(layout::stop), centre_y(layout::stop));
  check("stop held down");
  release(centre_x(layout::stop), centre_y(layout::stop));
  check("stop");
  click(centre_x(layout::selftest), centre_y(layout::selftest));
  check("self-test");
  key(keysym::space);
  check("space on the focused buttons");
  for (int i = 0; i < 4; ++i) motion(g.x + 100 + 200 * i, g.y + 60);
  check("hover over the example data");

  expose(100, 100, 200, 200);
  check("partial exposure");
  expose(0, 0, 0, 0);
  check("empty exposure");
  repaint_all();
  check("a repaint over the last frame");
}

// [SECTION] The parent
class RepaintIdentity : public testing::TestWithParam<Look> {};

TEST_P(RepaintIdentity, EveryStepEqualsARepaintOfEverything) {
  ASSERT_TRUE(use_private_display());
  std::fflush(nullptr);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The self-test prints its table; only the findings matter here.
    if (!std::freopen("/dev/null", "w", stdout)) std::_Exit(1);
    run_session(GetParam());
    std::_Exit(failures == 0 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the session died";
  EXPECT_EQ(WEXITSTATUS(status), 0) << "some step differs (see the lines above)";
}

const Look looks[] = {
    {"plain_immediate", nullptr, false, "immediate"},
    {"plain_dirty", nullptr, false, "dirty"},
    {"plain_retained", nullptr, false, "retained"},
    {"nord_immediate", "nord", false, "immediate"},
    {"nord_dirty", "nord", false, "dirty"},
    {"nord_retained", "nord", false, "retained"},
    {"light_dirty", "github-light", false, "dirty"},
    {"light_retained", "github-light", false, "retained"},
    {"nord_unrounded_retained", "nord", true, "retained"},
    {"distinct_plain_dirty", nullptr, false, "dirty", true},
    {"distinct_nord_retained", "nord", false, "retained", true},
};

INSTANTIATE_TEST_SUITE_P(LooksAndModes, RepaintIdentity, testing::ValuesIn(looks),
                         [](const testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

}  // namespace
