/*
 * Checks what the widget types have in common: which presses they accept, that hidden ones stay
 * silent, and which fields and colours a new one starts with; a last test compares selection
 * colours across the themes. Most widgets here are built with a null display, since hit testing
 * and construction need no server; the paint test opens a connection of its own. Theme and
 * rounding are global, so tests that switch them do it before building or pressing widgets and
 * undo it afterwards, by scope or by hand.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/xvfb_server.h"
#include "tests/unit/widgets/widget_test_support.h"
#include "toolkit/render/style.h"
#include "toolkit/render/theme.h"
#include "toolkit/widgets/button.h"
#include "toolkit/widgets/graph.h"
#include "toolkit/widgets/label.h"
#include "toolkit/widgets/list_view.h"
#include "toolkit/widgets/text_entry.h"

namespace {

// Every pressable widget at the same box (10, 20)-(310, 54), reached through one interface.
struct Pressable {
  std::string name;
  // Points into the AllWidgets that made the entry, so that object must outlive it.
  WidgetCommon* common;
  // Takes x, y and the button number.
  std::function<bool(int, int, int)> press;
};

// Owns the widgets while all() hands out pointers to them and lambdas that capture `this`. Keep
// the object in a named variable for as long as the list is used; a copy or a temporary would
// leave the list pointing at the wrong widgets.
struct AllWidgets {
  Button button = make_button(nullptr, 0, 0, nullptr, nullptr, 10, 20, 300, 34);
  TextEntry entry = make_text_entry(nullptr, 0, 0, nullptr, nullptr, 10, 20, 300, 34);
  Graph graph = make_graph(nullptr, 0, 0, nullptr, nullptr, 10, 20, 300, 34);
  ListView list = make_list_view(nullptr, 0, 0, nullptr, nullptr, 10, 20, 300, 34);

  std::vector<Pressable> all() {
    return {
        {"button", &button.common, [this](int x, int y, int b) { return on_press(button, x, y, b); }},
        {"entry", &entry.common, [this](int x, int y, int b) { return on_press(entry, x, y, b); }},
        {"graph", &graph.common, [this](int x, int y, int b) { return on_press(graph, x, y, b); }},
        {"list", &list.common, [this](int x, int y, int b) { return on_press(list, x, y, b); }},
    };
  }
};

// Both far edges belong to the box, so x = 310 hits and 311 misses, and y = 54 hits and 55 misses.
// A widget made 300 wide therefore answers on 301 columns.
TEST(WidgetHitTest, ClosedBoxIncludesRightAndBottomEdges) {
  AllWidgets w;
  for (Pressable& p : w.all()) {
    EXPECT_TRUE(p.press(310, 54, 1)) << p.name << " at the bottom-right corner";
    EXPECT_EQ(p.common->focused, 1) << p.name;
  }
  // A second set, since the presses above gave the focus to the first one; here it must still be 0
  // after three misses.
  AllWidgets outside;
  for (Pressable& p : outside.all()) {
    EXPECT_FALSE(p.press(311, 30, 1)) << p.name << " one pixel right of the box";
    EXPECT_FALSE(p.press(100, 55, 1)) << p.name << " one pixel below the box";
    EXPECT_FALSE(p.press(9, 30, 1)) << p.name << " one pixel left of the box";
    EXPECT_EQ(p.common->focused, 0) << p.name;
  }
}

TEST(WidgetHitTest, RoundedCornersAreCutAwayOnlyWhileRoundingIsOn) {
  // 300 x 34: radius min(lround(16 x 1.1), 34 / 2) = 17, so (left + 1, top + 1) is outside.
  {
    RoundedOn rounded;
    AllWidgets w;
    // The top-left corner's circle is centred at (27, 37). The point (11, 21) is 16 pixels away on
    // each axis, about 22.6 in all and more than the radius of 17, so it misses; (160, 21) lies
    // between the corners and hits.
    for (Pressable& p : w.all()) {
      EXPECT_FALSE(p.press(11, 21, 1)) << p.name;
      EXPECT_TRUE(p.press(160, 21, 1)) << p.name << " on the straight top edge";
    }
  }
  // The block above has ended and rounding is off again, so the same corner point hits.
  AllWidgets w;
  for (Pressable& p : w.all()) EXPECT_TRUE(p.press(11, 21, 1)) << p.name;
}

TEST(WidgetHitTest, DisabledOrHiddenWidgetsRefusePressesAndKeepTheirFocus) {
  // Both starting values are needed: with 0 a refused press must not give the focus, and with 1 it
  // must not take it away.
  for (unsigned char focused : {0, 1}) {
    AllWidgets w;
    for (Pressable& p : w.all()) {
      p.common->focused = focused;
      p.common->enabled = 0;
      EXPECT_FALSE(p.press(100, 30, 1)) << p.name << " disabled";
      EXPECT_EQ(p.common->focused, focused) << p.name;
      // Enabled again before hiding, so the second refusal can come from `visible` alone.
      p.common->enabled = 1;
      p.common->visible = 0;
      EXPECT_FALSE(p.press(100, 30, 1)) << p.name << " hidden";
      EXPECT_EQ(p.common->focused, focused) << p.name;
    }
  }
}

// A hidden widget must not touch X at all, while the same widget shown does paint:
// XNextRequest counts every request the connection has queued.
TEST(WidgetPaint, HiddenWidgetsSendNothingToTheServer) {
  // A connection of its own keeps other tests' requests out of the count; it is closed at the end
  // of the test.
  Display* display = XvfbServer::shared().open_display();
  ASSERT_NE(display, nullptr) << "no X server";
  const int screen = DefaultScreen(display);
  Window window = XCreateSimpleWindow(display, RootWindow(display, screen), 0, 0, 200, 100, 0,
                                      BlackPixel(display, screen), WhitePixel(display, screen));
  GC gc = XCreateGC(display, window, 0, nullptr);
  StyleSet styles;
  styles.display = display;
  styles.window = window;
  styles.screen = screen;
  styles.gc = gc;
  add_style(styles, "default", {225, 225, 225}, {200, 200, 200}, {120, 120, 120}, {20, 20, 20}, 6, 1,
            "-misc-fixed-medium-r-normal--13-*");

  Label label = make_label(display, screen, window, gc, &styles, 0, 0, 100, 20);
  Button button = make_button(display, screen, window, gc, &styles, 0, 0, 100, 20);
  TextEntry entry = make_text_entry(display, screen, window, gc, &styles, 0, 0, 100, 20);
  Graph graph = make_graph(display, screen, window, gc, &styles, 0, 0, 100, 20);
  ListView list = make_list_view(display, screen, window, gc, &styles, 0, 0, 100, 20);
  struct Row {
    const char* name;
    // A reference and not a copy, so that changing `visible` through the row reaches the widget
    // that paint_it draws.
    WidgetCommon& common;
    std::function<void()> paint_it;
  };
  const Row rows[] = {
      {"label", label.common, [&] { paint(label); }},
      {"button", button.common, [&] { paint(button); }},
      {"entry", entry.common, [&] { paint(entry); }},
      {"graph", graph.common, [&] { paint(graph); }},
      {"list", list.common, [&] { paint(list); }},
  };
  for (const Row& row : rows) {
    row.common.visible = 0;
    // Read after the widgets are built, so requests queued by their construction don't count. The
    // hidden paint must leave the number unchanged, which lets the same value serve as the base
    // for the shown one.
    const unsigned long before = XNextRequest(display);
    row.paint_it();
    EXPECT_EQ(XNextRequest(display), before) << row.name << " hidden sent requests";
    row.common.visible = 1;
    row.paint_it();
    EXPECT_GT(XNextRequest(display), before) << row.name << " shown sent none";
  }

  // The GC and the window are freed through the connection, so it has to be closed last.
  XFreeGC(display, gc);
  XDestroyWindow(display, window);
  XCloseDisplay(display);
}

// The makers take a position and a size but store edges: right is 5 + 70 = 75 and bottom is 6 + 80
// = 86. The arguments all differ, so two of them swapped would show up.
TEST(WidgetConstruction, CommonFieldsPerType) {
  struct Row {
    WidgetCommon common;
    const char* type_name;
    const char* text;
  };
  const Row rows[] = {
      {make_label(nullptr, 3, 7, nullptr, nullptr, 5, 6, 70, 80).common, "GtkLabel", "Label"},
      {make_button(nullptr, 3, 7, nullptr, nullptr, 5, 6, 70, 80).common, "GtkButton", "Button"},
      {make_text_entry(nullptr, 3, 7, nullptr, nullptr, 5, 6, 70, 80).common, "GtkEntry",
       "Sample text"},
      {make_graph(nullptr, 3, 7, nullptr, nullptr, 5, 6, 70, 80).common, "XGraph", "Graph"},
      {make_list_view(nullptr, 3, 7, nullptr, nullptr, 5, 6, 70, 80).common, "TListView",
       "TListView"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.type_name);
    EXPECT_EQ(row.common.type_name, row.type_name);
    EXPECT_EQ(row.common.text, row.text);
    EXPECT_EQ(row.common.screen, 3);
    EXPECT_EQ(row.common.window, 7u);
    EXPECT_EQ(row.common.left, 5);
    EXPECT_EQ(row.common.top, 6);
    EXPECT_EQ(row.common.right, 75);
    EXPECT_EQ(row.common.bottom, 86);
    EXPECT_EQ(row.common.style_name, "");
    EXPECT_EQ(row.common.visible, 1);
    EXPECT_EQ(row.common.enabled, 1);
    EXPECT_EQ(row.common.focused, 0);
  }
}

// Each colour is compared with its palette role when a theme is set and with a fixed value when
// none is, which pins the role as well as the fallback.
TEST(WidgetConstruction, ColoursComeFromTheThemeOrTheFixedDefaults) {
  const Theme* theme = find_theme("nord");
  ASSERT_NE(theme, nullptr);
  const Palette& pal = theme->palette;
  // The cast gives both list elements one type; a bare nullptr beside a Theme pointer would not
  // let the list's type be deduced.
  for (const Theme* picked : {static_cast<const Theme*>(nullptr), theme}) {
    // Set before the makers run, because the colours are read from the widgets right after
    // construction.
    current_theme = picked;
    auto pick = [&](int role, Rgb fallback) { return picked ? pal[role] : fallback; };
    SCOPED_TRACE(picked ? "nord" : "no theme");
    TextEntry e = make_text_entry(nullptr, 0, 0, nullptr, nullptr, 0, 0, 10, 10);
    EXPECT_EQ(e.bg_rgb, pick(role::background, {255, 255, 255}));
    EXPECT_EQ(e.disabled_bg_rgb, pick(role::surface, {235, 235, 235}));
    EXPECT_EQ(e.focus_rgb, pick(role::accent, {60, 120, 200}));
    EXPECT_EQ(e.selection_rgb, pick(role::selection, {180, 205, 245}));
    EXPECT_EQ(e.placeholder_rgb, pick(role::muted, {150, 150, 150}));
    EXPECT_EQ(e.disabled_rgb, pick(role::muted, {140, 140, 140}));
    EXPECT_EQ(e.caret_rgb, pick(role::foreground, {20, 20, 20}));
    Graph g = make_graph(nullptr, 0, 0, nullptr, nullptr, 0, 0, 10, 10);
    EXPECT_EQ(g.bg_rgb, pick(role::background, {255, 255, 255}));
    EXPECT_EQ(g.grid_rgb, pick(role::border, {225, 225, 225}));
    EXPECT_EQ(g.axis_rgb, pick(role::muted, {150, 150, 150}));
    ListView l = make_list_view(nullptr, 0, 0, nullptr, nullptr, 0, 0, 10, 10);
    EXPECT_EQ(l.bg_rgb, pick(role::background, {255, 255, 255}));
    EXPECT_EQ(l.grid_rgb, pick(role::border, {215, 215, 215}));
    EXPECT_EQ(l.disabled_rgb, pick(role::muted, {140, 140, 140}));
    Label label = make_label(nullptr, 0, 0, nullptr, nullptr, 0, 0, 10, 10);
    EXPECT_EQ(label.disabled_rgb, pick(role::muted, {140, 140, 140}));
    // These never follow the theme.
    EXPECT_EQ(l.selection_rgb, (Rgb{180, 205, 240}));
    EXPECT_EQ(label.selection_rgb, (Rgb{160, 190, 230}));
    EXPECT_EQ(make_button(nullptr, 0, 0, nullptr, nullptr, 0, 0, 10, 10).disabled_rgb,
              (Rgb{140, 140, 140}));
  }
  // The last pass leaves the theme set, and later tests in this process would build their widgets
  // with it.
  current_theme = nullptr;
}

}  // namespace

namespace {

// Adds up the differences of the three channels: {180, 205, 240} against white gives 75 + 50 + 15
// = 140, and equal colours give 0.
int channel_distance(Rgb a, Rgb b) {
  return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
}

TEST(SelectionColour, DerivedOnlyWhereThePaletteGivesTheSurfaceItself) {
  // The monitor window paints the list and the entries on `surface` and selects in
  // `selection`; only the two solarized palettes give both roles one colour.
  for (const Theme& theme : all_themes()) {
    const Rgb surface = theme.palette[role::surface];
    const Rgb selection = theme.palette[role::selection];
    const Rgb shown = visible_selection(selection, surface, theme.palette[role::accent]);
    // rfind with position 0 can match at the very start alone, so this is a prefix test on the id.
    const bool solarized = std::string(theme.id).rfind("solarized-", 0) == 0;
    // Checked in both directions: another theme whose two roles share a colour fails here, and so
    // does a solarized one whose roles differ.
    EXPECT_EQ(selection == surface, solarized) << theme.id;
    if (!solarized) {
      EXPECT_EQ(shown, selection) << theme.id << " keeps its own selection colour";
      continue;
    }
    // The palette's own selection would be at distance 0 from the surface. The replacement must
    // stand at least 80 away from it, and equally far from the foreground colour of the text drawn
    // on top.
    EXPECT_GE(channel_distance(shown, surface), 80) << theme.id << " needs a visible one";
    EXPECT_GE(channel_distance(shown, theme.palette[role::foreground]), 80)
        << theme.id << ": the selected row's text stays readable";
  }
  // The same rule without a theme: the selection differs from the white background, so it comes
  // back unchanged and the accent isn't used.
  EXPECT_EQ(visible_selection({180, 205, 240}, {255, 255, 255}, {60, 120, 200}),
            (Rgb{180, 205, 240}));
}

}  // namespace
