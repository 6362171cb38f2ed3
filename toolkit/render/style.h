#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "toolkit/render/rgb.h"
#include "toolkit/render/x_forward.h"

// A loaded core font: the metrics text layout needs, plus the XFontStruct* (kept
// opaque here so that headers need not include Xlib). Owned by the font cache.
struct LoadedFont {
  unsigned long fid = 0;
  int ascent = 0;
  int descent = 0;
  void* xfont = nullptr;
};

struct Style {
  uint32_t fill_color = 0;
  uint32_t active_fill_color = 0;
  uint32_t outline_color = 0;
  uint32_t text_color = 0;
  Rgb fill_rgb;
  Rgb active_fill_rgb;
  Rgb outline_rgb;
  Rgb text_rgb;
  bool has_rgb = false;
  int corner_radius = 0;
  int line_width = 1;
  const LoadedFont* font = nullptr;
  std::string name;
};

struct StyleSet {
  std::vector<Style> styles;
  Display* display = nullptr;
  Window window = 0;
  int screen = 0;
  GC gc = nullptr;
  int default_index = 0;
};

/* Styles */
// Adds nothing, and prints "Failed to load any font (tried: ...)", when no font loads.
void add_style(StyleSet& set, const std::string& name, Rgb fill, Rgb active_fill, Rgb outline,
               Rgb text, int corner_radius, int line_width, const std::string& font_name);
Style find_style(StyleSet& set, const std::string& name);

/* Fonts and text */
const LoadedFont* load_font(Display* display, const std::string& name);
// 8 pixels per byte without a font.
int text_width(const LoadedFont* font, std::string_view text);
inline int font_height(const LoadedFont* font) { return font ? font->ascent + font->descent : 0; }
std::string fit_text(const Style& style, std::string_view text, int avail);
// One line, shortened to fit and centred in the box (left, top, right, bottom).
void draw_fitted_text(Display* display, Drawable drawable, GC gc, const Style& style, int left,
                      int top, int right, int bottom, std::string_view text);
