/*
 * Supplies what the widgets share: building the common record, finding styles and theme colours,
 * measuring text, testing hits and preparing the graphics context. A paint usually resolves a
 * style, derives metrics from it, resets the context and then edits style copies through the
 * set_style functions. Event code takes the shorter way through widget_metrics(), so it measures
 * with the same font as the paint.
 */
#include "toolkit/widgets/widget_common.h"

#include <X11/Xlib.h>

#include <utility>

#include "toolkit/render/color.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/text_width.h"
#include "toolkit/render/theme.h"

WidgetCommon make_common(Display* display, int screen, Window window, GC gc, StyleSet* styles,
                         int x, int y, int width, int height, std::string type_name,
                         std::string text) {
  WidgetCommon w;
  w.display = display;
  w.screen = screen;
  w.window = window;
  w.gc = gc;
  w.styles = styles;
  w.left = x;
  w.top = y;
  // Edges are stored, not sizes: x 10 and width 80 give right 90, so moving a widget means
  // changing both sides.
  w.right = x + width;
  w.bottom = y + height;
  w.type_name = std::move(type_name);
  w.text = std::move(text);
  return w;
}

Rgb theme_color(int palette_role, Rgb fallback) {
  // The role indexes the palette directly and must be a valid one.
  return current_theme ? current_theme->palette[palette_role] : fallback;
}

bool hit_test(const WidgetCommon& w, int x, int y) {
  if (!w.visible) return false;
  // Worked out from the current edges on each call, so a resized widget needs no update here.
  int radius = adaptive_radius(box_width(w), box_height(w), 0);
  return point_in_rounded(x, y, w.left, w.top, w.right, w.bottom, radius);
}

Style resolve_style(const WidgetCommon& w) {
  if (!w.styles) return Style{};
  return find_style(*w.styles, w.style_name);
}

// Ascent and descent stay 0, and "abc" measures 24.
TextMetrics fallback_metrics() {
  TextMetrics m;
  m.measure = [](std::string_view text) { return 8 * static_cast<int>(text.size()); };
  return m;
}

TextMetrics text_metrics(const Style& style) {
  if (!style.font) return fallback_metrics();
  TextMetrics m;
  m.has_font = true;
  m.ascent = style.font->ascent;
  m.descent = style.font->descent;
  // The lambda captures the font pointer, not the style, because widget_metrics() passes a
  // temporary style that is gone before the metrics are used. The font itself must outlive them.
  const LoadedFont* font = style.font;
  m.measure = [font](std::string_view text) { return text_width(font, text); };
  return m;
}

TextMetrics widget_metrics(const WidgetCommon& w) { return text_metrics(resolve_style(w)); }

uint32_t pixel_of(const WidgetCommon& w, Rgb color) {
  return screen_pixel(w.display, w.screen, color);
}

void set_style_fill(Style& style, const WidgetCommon& w, Rgb color) {
  style.fill_rgb = color;
  style.fill_color = pixel_of(w, color);
}

void set_style_outline(Style& style, const WidgetCommon& w, Rgb color) {
  style.outline_rgb = color;
  style.outline_color = pixel_of(w, color);
}

void set_style_text(Style& style, const WidgetCommon& w, Rgb color) {
  style.text_rgb = color;
  style.text_color = pixel_of(w, color);
}

namespace {
// Half of the widest line drawn on a box's edge.
constexpr int edge_reach = 2;
// Far beyond any window.
constexpr int unbounded = 1 << 20;
}  // namespace

PixelRect box_reach(const WidgetCommon& w) {
  if (!w.visible) return {};
  return grown({w.left, w.top, w.right, w.bottom}, edge_reach, edge_reach, edge_reach, edge_reach);
}

PixelRect row_reach(const WidgetCommon& w) {
  const PixelRect box = box_reach(w);
  // An empty box is passed on as it is; stretching it would give an invisible widget a reach.
  return box.empty() ? box : PixelRect{-unbounded, box.y0, unbounded, box.y1};
}

void reset_drawing_state(const WidgetCommon& w) {
  XGCValues values{};
  values.line_width = 1;
  values.line_style = LineSolid;
  values.clip_mask = None;
  // A widget's copies are between drawables it has whole: no exposure event is wanted back.
  values.graphics_exposures = False;
  // The mask limits the change to these four settings. Foreground and font keep their last values,
  // so painters set those themselves.
  XChangeGC(w.display, w.gc, GCLineWidth | GCLineStyle | GCClipMask | GCGraphicsExposures, &values);
}

void set_line_width(const WidgetCommon& w, int width) {
  XGCValues values{};
  values.line_width = width;
  XChangeGC(w.display, w.gc, GCLineWidth, &values);
}

Rgb visible_selection(Rgb selection, Rgb surface, Rgb accent) {
  // Only exact equality counts: a selection that differs from the surface by a single step is
  // returned unchanged.
  if (selection != surface) return selection;
  constexpr double accent_share = 0.35;
  return mix(surface, accent, accent_share);
}
