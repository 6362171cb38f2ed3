#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "toolkit/render/pixel_rect.h"
#include "toolkit/render/rgb.h"
#include "toolkit/render/style.h"
#include "toolkit/render/x_forward.h"

// The leading fields of every widget record. The owner writes them directly after
// construction; the window, GC and styles belong to the owner and outlive the widget.
struct WidgetCommon {
  Display* display = nullptr;
  int screen = 0;
  Window window = 0;
  GC gc = nullptr;
  StyleSet* styles = nullptr;
  int left = 0, top = 0, right = 0, bottom = 0;
  std::string type_name, text, style_name;
  unsigned char visible = 1, enabled = 1, focused = 0;
};

// Callbacks run synchronously inside the event operation, after the widget updated itself.
using Callback = std::function<void()>;
using ViewCallback = std::function<void(double start, double count)>;

// What layout needs from a style's font. Without a font a string counts 8 pixels per
// byte and nothing is drawn. Tests build one by hand to lay out without a server.
struct TextMetrics {
  bool has_font = false;
  int ascent = 0;
  int descent = 0;
  std::function<int(std::string_view)> measure;
  int width(std::string_view text) const { return measure(text); }
};

/* Construction */
WidgetCommon make_common(Display* display, int screen, Window window, GC gc, StyleSet* styles,
                         int x, int y, int width, int height, std::string type_name,
                         std::string text);
// The palette colour of `current_theme` for the role, or `fallback` without a theme.
Rgb theme_color(int palette_role, Rgb fallback);

/* Geometry */
inline int box_width(const WidgetCommon& w) { return w.right - w.left; }
inline int box_height(const WidgetCommon& w) { return w.bottom - w.top; }
// Visible, inside the closed box, and outside the cut-away corners while rounding is on.
bool hit_test(const WidgetCommon& w, int x, int y);

/* Where a paint reaches, besides the shadows of its smooth shapes (a frame's painters) */
// The box and lines of up to four pixels on its edges; nothing while invisible.
PixelRect box_reach(const WidgetCommon& w);
// The same rows, right across: for texts that may run past the box's sides.
PixelRect row_reach(const WidgetCommon& w);

/* Styles and text */
// A copy of the widget's style; a blank style when the widget has no style set.
Style resolve_style(const WidgetCommon& w);
TextMetrics text_metrics(const Style& style);
TextMetrics fallback_metrics();
// text_metrics(resolve_style(w)), for operations that measure outside a paint.
TextMetrics widget_metrics(const WidgetCommon& w);

/* Style copies a paint edits (pixels through screen_pixel, RGB kept in step) */
void set_style_fill(Style& style, const WidgetCommon& w, Rgb color);
void set_style_outline(Style& style, const WidgetCommon& w, Rgb color);
void set_style_text(Style& style, const WidgetCommon& w, Rgb color);
uint32_t pixel_of(const WidgetCommon& w, Rgb color);

/* Drawing state of the shared GC */
// Every painter starts from solid one-pixel lines and no clip, whatever the widget
// painted before it left in the GC, and without graphics exposures; a painter that
// changes them sets them back.
void reset_drawing_state(const WidgetCommon& w);
void set_line_width(const WidgetCommon& w, int width);

/* Selection colours */
// The selection colour as painted on `surface`: unchanged unless the two are equal
// (a palette may give both roles one colour), then the accent blended into the surface.
Rgb visible_selection(Rgb selection, Rgb surface, Rgb accent);

/* Callbacks */
inline void fire(const Callback& callback) {
  if (callback) callback();
}
