/*
 * Keeps the one set of rounded-look parameters for the process and works out corner radii, the
 * text inset and a hit test from it. Applying a theme writes to that shared instance, and the
 * functions here read it again on each call. The radius and inset functions do not look at the
 * switch; the hit test does.
 */
#include "toolkit/render/rounded_look.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "toolkit/render/theme.h"

namespace {

bool rounding_switched_off() {
  const char* value = std::getenv("QUILLKIT_ROUNDED");
  return value && (std::strcmp(value, "0") == 0 || std::strcmp(value, "off") == 0);
}

}  // namespace

RoundedLook& rounded_look() {
  static RoundedLook look;
  return look;
}

// As static_cast<int>(std::lround(value)), without the maths library: outside the range
// of a long (and for NaN) lround gives LONG_MIN, which the cast makes 0.
int round_half_away(double value) {
  constexpr double long_range = 9223372036854775808.0;  // 2^63
  // Written as a negated range so that NaN, which fails both comparisons, lands here too. The
  // upper bound is excluded because 2^63 does not fit a long.
  if (!(value >= -long_range && value < long_range)) {
    return static_cast<int>(std::numeric_limits<long>::min());
  }
  long whole = static_cast<long>(value);  // toward zero
  const double rest = value - static_cast<double>(whole);  // exact
  // For -2.5 the truncated value is -2 and the rest -0.5, so the result is -3; 2.4 leaves 0.4 and
  // stays 2.
  if (rest >= 0.5) ++whole;
  if (rest <= -0.5) --whole;
  return static_cast<int>(whole);
}

void apply_rounded_look(const Theme* theme) {
  if (!theme || rounding_switched_off()) return;
  RoundedLook& look = rounded_look();
  look.enabled = true;
  look.shadow_opacity = theme->dark ? 0.45 : 0.18;
  look.backdrop = theme->palette[role::background];
}

bool rounded_active() { return rounded_look().enabled && !rounding_switched_off(); }

// The base is the larger of the look's radius and the font height, capped at 40. Font height 20 in
// a 320 x 60 box gives 20 * 1.1 = 22, below half the height; in a 100 x 16 box 20 * 0.5 = 10 is
// cut to 8. A negative size ends as 0.
int adaptive_radius(int width, int height, int font_height) {
  const RoundedLook& look = rounded_look();
  int d = std::max(look.base_radius, font_height);
  double scale = (height >= 90 || width >= 300) ? look.large_scale : look.small_scale;
  int e = round_half_away(std::min(d, 40) * scale);
  e = std::min(e, std::min(width, height) / 2);
  return std::max(e, 0);
}

int button_radius(int width, int height, int font_height) {
  const RoundedLook& look = rounded_look();
  int r = round_half_away(std::min(std::max(look.base_radius, font_height), 40) * look.small_scale);
  int half = std::min(width, height) / 2;
  return half >= r ? r : std::max(half, 0);
}

int rounded_text_inset(int font_height) {
  const RoundedLook& look = rounded_look();
  int d = std::min(std::max(look.base_radius, font_height), 40);
  return std::max(2, round_half_away(d * look.inset_scale));
}

bool point_in_rounded(int px, int py, int x0, int y0, int x1, int y1, int radius) {
  if (px < x0 || px > x1 || py < y0 || py > y1) return false;
  if (!rounded_active()) return true;
  if (radius <= 0) return true;
  int l = std::min(std::min(x1 - x0, y1 - y0) / 2, radius);
  // The point is compared with the nearest point of the rectangle spanned by the corner centres,
  // so only corners can reject it. In a box from 0 to 20 with radius 8, (1, 1) is measured from
  // (8, 8): 98 exceeds 64, outside; (3, 3) gives 50, inside.
  int cx = std::clamp(px, x0 + l, std::max(x0 + l, x1 - l));
  int cy = std::clamp(py, y0 + l, std::max(y0 + l, y1 - l));
  long dx = px - cx;
  long dy = py - cy;
  return static_cast<long>(l) * l >= dx * dx + dy * dy;
}
