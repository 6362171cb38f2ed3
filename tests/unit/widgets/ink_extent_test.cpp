// A widget's ink extent must hold every pixel its paint touches: a repaint of part of the
// window repaints only the widgets whose extents reach that part.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/unit/widgets/paint_fixture.h"
#include "toolkit/widgets/widget_extent.h"

namespace {

// The background the window is filled with before a widget is painted. A pixel painted in this
// very colour would count as untouched, so it has to be one the widgets do not use.
constexpr uint32_t untouched = 0xff00ff;

class InkExtent : public PaintTest, public ::testing::WithParamInterface<bool> {
 public:
  // Public, because the lambdas that build the cases are not members of the fixture and reach it
  // only through a reference.
  template <typename Make>
  auto widget(Make maker, int x, int y, int width, int height) {
    return make(maker, x, y, width, height);
  }

 protected:
  // Pixels of the window outside `extent` that no longer hold the untouched colour.
  int touched_outside(const PixelRect& extent) {
    // Waits until the server has carried out the painting, so that the image read next holds all
    // of it.
    XSync(display, False);
    XImage* image = XGetImage(display, window, 0, 0, 480, 360, AllPlanes, ZPixmap);
    // A failed read gives -1, which no test can take for the 0 it expects.
    if (!image) return -1;
    int outside = 0;
    for (int y = 0; y < 360; ++y)
      for (int x = 0; x < 480; ++x) {
        // The extent is half open: x1 and y1 are the first column and row outside it, so ink on
        // them counts as a miss.
        const bool inside = x >= extent.x0 && x < extent.x1 && y >= extent.y0 && y < extent.y1;
        // The mask leaves the 24 colour bits; what the server puts above them does not matter.
        if (!inside && (XGetPixel(image, x, y) & 0xffffff) != untouched) ++outside;
      }
    XDestroyImage(image);
    return outside;
  }
};

// The widget lives only inside the function. What outlasts it is the ink in the window and the
// returned rectangle, and the test compares those two.
struct Case {
  const char* name;
  // Builds the widget in the fixture's window, paints it and gives its extent.
  std::function<PixelRect(InkExtent&)> paint_one;
};

// Asks the same object for its extent after the paint, in the state that was just drawn.
template <typename Widget>
PixelRect painted(Widget& widget) {
  paint(widget);
  return ink_extent(widget);
}

std::vector<Case> cases() {
  return {
      {"label running past its box",
       [](InkExtent& t) {
         // The box sits well inside the window, so ink that runs past it still lands on pixels
         // that are read back.
         Label label = t.widget(make_label, 150, 150, 60, 20);
         label.xalign = 0;
         set_text(label, "a label text much longer than its box");
         return painted(label);
       }},
      {"selectable wrapped label",
       [](InkExtent& t) {
         Label label = t.widget(make_label, 150, 150, 120, 40);
         label.wrap = 1;
         label.selectable = 1;
         set_text(label, "two words and more words");
         // The selection runs from inside the first word into the second, across the gap between
         // them.
         label.selection_start = 1;
         label.selection_end = 6;
         return painted(label);
       }},
      {"focused pressed button",
       [](InkExtent& t) {
         Button button = t.widget(make_button, 150, 150, 120, 34);
         button.common.text = "Sample now";
         button.common.focused = 1;
         button.pressed = 1;
         return painted(button);
       }},
      {"focused entry scrolled with a selection",
       [](InkExtent& t) {
         TextEntry entry = t.widget(make_text_entry, 150, 150, 55, 34);
         set_text(entry, "123456789012345");
         entry.common.focused = 1;
         entry.caret = 15;
         entry.anchor = 3;
         // The text is wider than the entry and scrolled, so there is text beyond the box that
         // must not leave ink outside the extent.
         entry.scroll_x = 60;
         return painted(entry);
       }},
      {"entry with its placeholder",
       [](InkExtent& t) {
         TextEntry entry = t.widget(make_text_entry, 150, 150, 55, 34);
         set_text(entry, "");
         return painted(entry);
       }},
      {"graph zoomed, panned and hovered, many series",
       [](InkExtent& t) {
         Graph graph = t.widget(make_graph, 120, 120, 240, 120);
         for (int s = 0; s < 12; ++s) add_series(graph, "zone " + std::to_string(s), {200, 60, 60}, {1, 5, 2, 8, 3});
         // The view of 0.4 to 2.9 out of five points starts and ends within slots, so the lines go
         // on to points outside the plot.
         graph.view_start = 0.4;
         graph.view_count = 2.5;
         graph.hovering = 1;
         graph.hover_x = 130;
         graph.hover_y = 150;
         return painted(graph);
       }},
      {"list of rows with the header past the box",
       [](InkExtent& t) {
         ListView list = t.widget(make_list_view, 120, 120, 240, 120);
         list.columns.clear();
         // The two columns need 150 + 100 = 250 px in a box 240 px wide, which makes the header
         // run past it.
         add_column(list, "ZONE", 150);
         add_column(list, "CUR C", 100);
         list.rows = {{"a zone name too long for its cell", "40"}, {"b", "41"}, {"c", "42"}};
         list.selected = 1;
         return painted(list);
       }},
  };
}

TEST_P(InkExtent, HoldsEveryPixelThePaintTouches) {
  use_look(true, GetParam());
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // The whole window is filled again for each case; otherwise ink left by the previous widget
    // would be counted against this one.
    XSetForeground(display, gc, untouched);
    XFillRectangle(display, window, gc, 0, 0, 480, 360);
    const PixelRect extent = c.paint_one(*this);
    EXPECT_EQ(touched_outside(extent), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(RoundingOffAndOn, InkExtent, ::testing::Values(false, true));

}  // namespace
