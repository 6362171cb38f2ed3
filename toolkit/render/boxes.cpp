/*
 * Paints panels, boxes and button bodies, trying a smooth shaded shape first and falling back to
 * core X requests when rounding is off, the style has no RGB colours or the smooth drawing reports
 * failure. A full box is one smooth shape with fill and border together; the fallback splits it
 * into fill_box and then outline_box. Those two share last_smooth_fill, through which the outline
 * learns whether the fill under it was smooth. An outline therefore has to come straight after its
 * own fill.
 */
#include "toolkit/render/boxes.h"

#include <X11/Xlib.h>

#include <algorithm>

#include "toolkit/render/color.h"
#include "toolkit/render/font_cache.h"
#include "toolkit/render/rounded_look.h"
#include "toolkit/render/smooth_draw.h"
#include "toolkit/render/smooth_rect.h"
#include "toolkit/render/style.h"

bool panel_drawn_smooth = false;
// Holds coordinates but no drawable, so a fill of an equal box elsewhere would match too; keep
// each fill and its outline together.
SmoothFillRecord last_smooth_fill;

namespace {

struct ShadedColours {
  Rgb top, bottom, border;
};

// Reads the style's RGB values without a check, so the callers test has_rgb first.
ShadedColours shaded_from_fill(const Style& style) {
  const RoundedLook& look = rounded_look();
  return {lighten(style.fill_rgb, look.top_lighten), darken(style.fill_rgb, look.bottom_darken),
          style.outline_rgb};
}

// False means the shape was not drawn and the caller has to paint the box by other means.
bool smooth_box(Display* display, Drawable d, GC gc, int left, int top, int right, int bottom,
                int radius, const ShadedColours& c, double opacity) {
  return draw_smooth_rect(display, d, gc, left, top, right, bottom, radius, c.top, c.bottom,
                          c.border, opacity, nullptr);
}

// The smooth radius follows the box size and the font height; style.corner_radius counts only for
// core X drawing.
int box_radius(const Style& style, int left, int top, int right, int bottom) {
  return adaptive_radius(right - left, bottom - top, font_height(style.font));
}

// X arcs in 64ths of a degree; each corner spans a quarter turn from these starts.
constexpr int quarter = 90 * 64;
// X measures angles counterclockwise from three o'clock, so 0 to 90 degrees is the top right
// corner and 270 to 360 the bottom right.
constexpr int top_left_start = 90 * 64;
constexpr int top_right_start = 0;
constexpr int bottom_right_start = 270 * 64;
constexpr int bottom_left_start = 180 * 64;

}  // namespace

// Shades around `base`, not around the style's fill as the other primitives do. The flag is
// cleared on entry, so it tells about the latest call only.
void fill_panel(Display* display, Drawable d, GC gc, const Style& style, int left, int top,
                int right, int bottom, Rgb base, bool shaded, double opacity,
                bool white_substitution) {
  panel_drawn_smooth = false;
  const bool smooth = rounded_active() && shaded;
  // The swap comes before the shading below, so both gradient ends derive from the style's fill.
  // Only pure white is replaced; 254 in one channel keeps the base.
  if (white_substitution && smooth && style.has_rgb && base == Rgb{255, 255, 255}) {
    base = style.fill_rgb;
  }
  if (smooth) {
    const RoundedLook& look = rounded_look();
    // Without RGB colours in the style the border is the base darkened by 22 percent: a channel of
    // 200 becomes 156.
    ShadedColours c{lighten(base, look.top_lighten), darken(base, look.bottom_darken),
                    style.has_rgb ? style.outline_rgb : darken(base, 0.22)};
    if (smooth_box(display, d, gc, left, top, right, bottom,
                   box_radius(style, left, top, right, bottom), c, opacity)) {
      panel_drawn_smooth = true;
      return;
    }
  }
  // The plain path takes the foreground already set in the GC; base, style and opacity have no
  // effect here. The caller sets that colour beforehand and passes right >= left, as the sizes are
  // cast to unsigned.
  XFillRectangle(display, d, gc, left, top, unsigned(right - left), unsigned(bottom - top));
}

// At opacity 1.0 the smooth shape brings its own border, so no outline follows it. In the fallback
// the fill must come first, since outline_box reads the record it leaves.
void draw_box(Display* display, Drawable d, GC gc, const Style& style, int left, int top,
              int right, int bottom) {
  if (rounded_active() && style.has_rgb &&
      smooth_box(display, d, gc, left, top, right, bottom,
                 box_radius(style, left, top, right, bottom), shaded_from_fill(style), 1.0)) {
    return;
  }
  fill_box(display, d, gc, style, left, top, right, bottom);
  outline_box(display, d, gc, style, left, top, right, bottom);
}

// All boxes share one style, so the colours are worked out once, while each radius depends on its
// own box. If the batch fails, every box goes through draw_box, which makes its own smooth attempt
// and has its own fallback.
void draw_boxes(Display* display, Drawable d, GC gc, const Style& style,
                const std::vector<PixelRect>& boxes) {
  if (rounded_active() && style.has_rgb) {
    const ShadedColours c = shaded_from_fill(style);
    std::vector<SmoothShape> shapes;
    for (const PixelRect& b : boxes) {
      shapes.push_back({b.x0, b.y0, b.x1, b.y1, box_radius(style, b.x0, b.y0, b.x1, b.y1), c.top,
                        c.bottom, c.border, 1.0, nullptr});
    }
    if (draw_smooth_rects(display, d, gc, shapes)) return;
  }
  for (const PixelRect& b : boxes) draw_box(display, d, gc, style, b.x0, b.y0, b.x1, b.y1);
}

// Without rounding the answer is a fixed 2 pixels; with it, the margin follows from the shadow's
// offset, blur and opacity.
int box_overhang() {
  if (!rounded_active()) return 2;
  const RoundedLook& look = rounded_look();
  return smooth_rect_margin(look.shadow_offset, look.shadow_blur, look.shadow_opacity);
}

// Differs from draw_box in the radius of the smooth shape, which comes from button_radius; the
// fallback is the same fill and outline.
void draw_button_body(Display* display, Drawable d, GC gc, const Style& style, int left, int top,
                      int right, int bottom) {
  const int radius = button_radius(right - left, bottom - top, font_height(style.font));
  if (rounded_active() && style.has_rgb &&
      smooth_box(display, d, gc, left, top, right, bottom, radius, shaded_from_fill(style), 1.0)) {
    return;
  }
  fill_box(display, d, gc, style, left, top, right, bottom);
  outline_box(display, d, gc, style, left, top, right, bottom);
}

// The smooth fill is composited at half opacity, unlike draw_box's 1.0. Both paths write the
// record, so an outline never sees the state of an earlier fill.
void fill_box(Display* display, Drawable d, GC gc, const Style& style, int left, int top,
              int right, int bottom) {
  if (rounded_active() && style.has_rgb &&
      smooth_box(display, d, gc, left, top, right, bottom,
                 box_radius(style, left, top, right, bottom), shaded_from_fill(style), 0.5)) {
    last_smooth_fill = {true, left, top, right, bottom};
    return;
  }
  last_smooth_fill = {false, left, top, right, bottom};
  const int w = right - left;
  const int h = bottom - top;
  const int rr = style.corner_radius;
  XSetForeground(display, gc, style.fill_color);
  // Corners that would use up the shorter side are dropped: a box 20 high turns square at radius
  // 10 (20 >= 20) but keeps corners at radius 9.
  if (rr <= 0 || 2 * rr >= std::min(w, h)) {
    XFillRectangle(display, d, gc, left, top, unsigned(w), unsigned(h));
    return;
  }
  const unsigned dia = unsigned(2 * rr);
  // Two overlapping bars leave the four corner squares free for the arcs. For a box from 0 to 40
  // with radius 5, this bar starts at 5 and is 30 wide, and the arcs on the right start at 30.
  XFillRectangle(display, d, gc, left + rr, top, unsigned(w - 2 * rr), unsigned(h));
  XFillRectangle(display, d, gc, left, top + rr, unsigned(w), unsigned(h - 2 * rr));
  XFillArc(display, d, gc, left, top, dia, dia, top_left_start, quarter);
  XFillArc(display, d, gc, right - 2 * rr, top, dia, dia, top_right_start, quarter);
  XFillArc(display, d, gc, right - 2 * rr, bottom - 2 * rr, dia, dia, bottom_right_start, quarter);
  XFillArc(display, d, gc, left, bottom - 2 * rr, dia, dia, bottom_left_start, quarter);
}

void outline_box(Display* display, Drawable d, GC gc, const Style& style, int left, int top,
                 int right, int bottom) {
  // The flag is cleared even when the boxes differ or nothing gets drawn, so one smooth fill
  // affects one outline at most. The copy keeps the old value for the tests below.
  const SmoothFillRecord fill = last_smooth_fill;
  last_smooth_fill.flag = false;
  const bool same_box = fill.left == left && fill.top == top && fill.right == right &&
                        fill.bottom == bottom;
  // The border ring of the smooth fill already is a one-pixel outline.
  if (fill.flag && same_box && style.line_width < 2) return;

  // Foreground and line width stay changed in the GC after the call.
  XSetForeground(display, gc, style.outline_color);
  XGCValues values{};
  values.line_width = style.line_width;
  XChangeGC(display, gc, GCLineWidth, &values);
  // A wider outline over a smooth fill (a focus ring) follows the fill's corners.
  const bool over_smooth_fill = fill.flag && same_box;
  // Uses the same radius function as fill_box's smooth path, so ring and fill share their corners.
  const int rr = over_smooth_fill ? box_radius(style, left, top, right, bottom)
                                  : style.corner_radius;
  if (rr <= 0) {
    // X draws a rectangle's outline through left + width and top + height, so the right and bottom
    // lines lie on the first column and row past the fill.
    XDrawRectangle(display, d, gc, left, top, unsigned(right - left), unsigned(bottom - top));
    return;
  }
  const unsigned dia = unsigned(2 * rr);
  // The straight edges stop one radius short of each corner, where the arcs take over.
  XDrawLine(display, d, gc, left + rr, top, right - rr, top);
  XDrawLine(display, d, gc, right, top + rr, right, bottom - rr);
  XDrawLine(display, d, gc, left, top + rr, left, bottom - rr);
  XDrawLine(display, d, gc, left + rr, bottom, right - rr, bottom);
  XDrawArc(display, d, gc, left, top, dia, dia, top_left_start, quarter);
  XDrawArc(display, d, gc, right - 2 * rr, top, dia, dia, top_right_start, quarter);
  // Wide arcs come out one pixel further out in the bottom-right quarter than the smooth
  // corner they ring; moved in by one, the ring meets the fill in all four corners.
  const int in = over_smooth_fill ? 1 : 0;
  XDrawArc(display, d, gc, right - 2 * rr - in, bottom - 2 * rr - in, dia, dia,
           bottom_right_start, quarter);
  XDrawArc(display, d, gc, left, bottom - 2 * rr, dia, dia, bottom_left_start, quarter);
}
