#pragma once
#include "toolkit/render/rgb.h"

struct Theme;

// Parameters of the smooth rounded look. The constants hold from process start;
// apply_rounded_look sets `enabled`, `shadow_opacity` and `backdrop` from the theme.
struct RoundedLook {
  bool enabled = false;
  int base_radius = 16;
  double large_scale = 1.1;
  double small_scale = 0.5;
  double inset_scale = 0.9;
  int border_width = 1;
  int shadow_offset = 6;
  int shadow_blur = 16;
  double shadow_opacity = 0.18;
  double top_lighten = 0.07;
  double bottom_darken = 0.05;
  Rgb backdrop{255, 255, 255};
};

RoundedLook& rounded_look();

// No theme, or QUILLKIT_ROUNDED exactly "0" or "off": rounding stays off.
void apply_rounded_look(const Theme* theme);

// `enabled`, and QUILLKIT_ROUNDED (read on every call) is neither "0" nor "off".
bool rounded_active();

/* Corner radii and the rounded hit test (pure arithmetic on the look's constants) */
int adaptive_radius(int width, int height, int font_height);
int button_radius(int width, int height, int font_height);
// The text inset used by labels, entries and fitted captions when rounding is on.
int rounded_text_inset(int font_height);
bool point_in_rounded(int px, int py, int x0, int y0, int x1, int y1, int radius);

// Nearest integer, halves away from zero: the one rounding rule of all rendering.
int round_half_away(double value);
