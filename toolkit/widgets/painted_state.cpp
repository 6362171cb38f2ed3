/*
 * Compares two records of the same widget, so that PaintedState::take() can tell whether a repaint
 * is due and how far it must reach. look_of() gathers the fields that widgets have in common, and
 * each same_look() adds those of its own type. For graphs the comparison is split: hover apart
 * from the rest, so that a moving crosshair is reported as a few small rectangles, and the body
 * apart from the data drawn over it.
 */
#include "toolkit/widgets/painted_state.h"

#include <algorithm>
#include <tuple>

namespace {

// The size guards below fail when a record gains a field: add it to the comparison
// (unless painting never reads it) and update the size.
auto look_of(const WidgetCommon& w) {
  // The tuple holds references, not copies, so it is valid only as long as `w`. Comparing two of
  // them stops at the first field that differs.
  return std::tie(w.display, w.screen, w.gc, w.styles, w.left, w.top, w.right, w.bottom,
                  w.type_name, w.text, w.style_name, w.visible, w.enabled, w.focused);
}
// The expected size holds for 8-byte pointers; on other platforms the first half is true and
// nothing is checked.
static_assert(sizeof(void*) != 8 || sizeof(WidgetCommon) == 160, "WidgetCommon changed: review look_of");

bool same(const ListColumn& a, const ListColumn& b) { return a.title == b.title && a.width == b.width; }

// Order and length count as well as the values. A NaN is unequal to itself, so a series holding
// one differs even from its own copy, which leads to a repaint rather than a missed change.
bool same(const GraphSeries& a, const GraphSeries& b) {
  auto candles_equal = [](const std::vector<Candle>& x, const std::vector<Candle>& y) {
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const Candle& p, const Candle& q) {
      return p.open == q.open && p.high == q.high && p.low == q.low && p.close == q.close;
    });
  };
  return a.name == b.name && a.color_rgb == b.color_rgb && a.kind == b.kind &&
         a.values == b.values && candles_equal(a.candles, b.candles) && a.up_rgb == b.up_rgb &&
         a.down_rgb == b.down_rgb;
}

template <typename T, typename Same>
bool all_same(const std::vector<T>& a, const std::vector<T>& b, Same same_item) {
  // Given both ends of each range, std::equal returns false for different lengths instead of
  // reading past the shorter one. Callers wrap same() in a lambda because an overloaded name
  // cannot be deduced as `Same`.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), same_item);
}

}  // namespace

bool same_look(const Label& a, const Label& b) {
  static_assert(sizeof(void*) != 8 || sizeof(Label) == 216, "Label changed: review same_look");
  return look_of(a.common) == look_of(b.common) && a.xalign == b.xalign && a.yalign == b.yalign &&
         a.wrap == b.wrap && a.selectable == b.selectable && a.mnemonic == b.mnemonic &&
         a.selection_start == b.selection_start && a.selection_end == b.selection_end &&
         a.disabled_rgb == b.disabled_rgb && a.selection_rgb == b.selection_rgb;
}

bool same_look(const Button& a, const Button& b) {
  static_assert(sizeof(void*) != 8 || sizeof(Button) == 224, "Button changed: review same_look");
  return look_of(a.common) == look_of(b.common) && a.pressed == b.pressed &&
         a.inner_outline == b.inner_outline && a.disabled_rgb == b.disabled_rgb;
}

// The typed text and the focus are compared through look_of(). `caret_on` counts too, so a blink
// of the caret alone makes two records differ.
bool same_look(const TextEntry& a, const TextEntry& b) {
  static_assert(sizeof(void*) != 8 || sizeof(TextEntry) == 384, "TextEntry changed: review same_look");
  return look_of(a.common) == look_of(b.common) && a.placeholder == b.placeholder &&
         a.caret == b.caret && a.anchor == b.anchor && a.scroll_x == b.scroll_x &&
         a.max_length == b.max_length && a.editable == b.editable && a.password == b.password &&
         a.reveal == b.reveal && a.align == b.align && a.case_mode == b.case_mode &&
         a.digits_only == b.digits_only &&
         a.hide_selection_unfocused == b.hide_selection_unfocused &&
         a.select_all_on_click == b.select_all_on_click && a.mouse_selecting == b.mouse_selecting &&
         a.caret_on == b.caret_on && a.bg_rgb == b.bg_rgb && a.disabled_bg_rgb == b.disabled_bg_rgb &&
         a.focus_rgb == b.focus_rgb && a.selection_rgb == b.selection_rgb &&
         a.placeholder_rgb == b.placeholder_rgb && a.disabled_rgb == b.disabled_rgb &&
         a.caret_rgb == b.caret_rgb;
}

namespace {

// `left_margin` is an output of the last paint, not an input.
bool same_look_but_hover(const Graph& a, const Graph& b) {
  static_assert(sizeof(void*) != 8 || sizeof(Graph) == 360, "Graph changed: review same_look");
  // The series sit in a vector, so a field added to GraphSeries leaves the size of Graph alone; it
  // needs a guard of its own.
  static_assert(sizeof(void*) != 8 || sizeof(GraphSeries) == 120, "GraphSeries changed: review same_look");
  return look_of(a.common) == look_of(b.common) &&
         all_same(a.series, b.series, [](auto& x, auto& y) { return same(x, y); }) &&
         a.x_labels == b.x_labels && a.view_start == b.view_start && a.view_count == b.view_count &&
         a.auto_y == b.auto_y && a.y_min == b.y_min && a.y_max == b.y_max &&
         a.min_left_margin == b.min_left_margin &&
         a.bottom_margin == b.bottom_margin && a.dragging == b.dragging && a.drag_x == b.drag_x &&
         a.drag_view_start == b.drag_view_start && a.bg_rgb == b.bg_rgb &&
         a.grid_rgb == b.grid_rgb && a.axis_rgb == b.axis_rgb;
}

}  // namespace

bool same_look(const Graph& a, const Graph& b) {
  // The three cheap hover tests come before the walk over all series. The position counts even
  // while `hovering` is false in both records, so such a move is a change too, though it may alter
  // no pixel.
  return a.hovering == b.hovering && a.hover_x == b.hover_x && a.hover_y == b.hover_y &&
         same_look_but_hover(a, b);
}

std::vector<PixelRect> change_parts(const Graph& before, const Graph& now) {
  // Something besides the hover differs, and the empty list stands for the whole extents.
  if (!same_look_but_hover(before, now)) return {};
  // The old crosshair's pixels have to be restored and the new one's drawn, so both sets are
  // needed; they may overlap.
  std::vector<PixelRect> parts = graph_hover_ink(before);
  const std::vector<PixelRect> shown = graph_hover_ink(now);
  parts.insert(parts.end(), shown.begin(), shown.end());
  // A crosshair that neither was nor is shown changes nothing; one rectangle says so.
  if (parts.empty()) parts.push_back({});
  return parts;
}

// Scrolling or moving the selection changes `first_row` or `selected` and so the look. Equal
// tables are compared cell by cell, which takes time in proportion to their text.
bool same_look(const ListView& a, const ListView& b) {
  static_assert(sizeof(void*) != 8 || sizeof(ListView) == 312, "ListView changed: review same_look");
  return look_of(a.common) == look_of(b.common) && a.view_mode == b.view_mode &&
         all_same(a.columns, b.columns, [](auto& x, auto& y) { return same(x, y); }) &&
         a.rows == b.rows && a.selected == b.selected && a.first_row == b.first_row &&
         a.header_height == b.header_height && a.row_height == b.row_height &&
         a.bg_rgb == b.bg_rgb && a.selection_rgb == b.selection_rgb && a.grid_rgb == b.grid_rgb &&
         a.disabled_rgb == b.disabled_rgb;
}

// Looser than same_look(): new values, another view range or a moved crosshair leave the body as
// it is, so take() can return true while body_changed() is false.
bool same_body(const Graph& a, const Graph& b) {
  return look_of(a.common) == look_of(b.common) && a.bg_rgb == b.bg_rgb;
}

PixelRect content_extent(const Graph& graph) { return graph_content_extent(graph); }
