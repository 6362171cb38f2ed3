/*
 * Builds styles for a StyleSet and looks them up again. add_style turns four colors into screen
 * pixels, keeps the RGB values beside them, and appends the style once a font has loaded, so a
 * style added this way has a non-null font. find_style returns a copy and falls back to the set's
 * default entry; an empty set gives a blank Style with a null font.
 */
#include "toolkit/render/style.h"

#include <cstdio>

#include "toolkit/render/color.h"
#include "toolkit/render/font_cache.h"

namespace {

const LoadedFont* load_first_font(Display* display, const std::string& font_name) {
  if (!font_name.empty()) {
    if (const LoadedFont* font = load_font(display, font_name)) return font;
  }
  if (const LoadedFont* font = load_font(display, "fixed")) return font;
  return load_font(display, "helvetica");
}

void report_no_font(const std::string& font_name) {
  std::string tried = font_name.empty() ? "" : font_name + ", ";
  std::printf("Failed to load any font (tried: %sfixed, helvetica)\n", tried.c_str());
  std::fflush(stdout);
}

}  // namespace

void add_style(StyleSet& set, const std::string& name, Rgb fill, Rgb active_fill, Rgb outline,
               Rgb text, int corner_radius, int line_width, const std::string& font_name) {
  Style style;
  style.fill_color = screen_pixel(set.display, set.screen, fill);
  style.active_fill_color = screen_pixel(set.display, set.screen, active_fill);
  style.outline_color = screen_pixel(set.display, set.screen, outline);
  style.text_color = screen_pixel(set.display, set.screen, text);
  style.fill_rgb = fill;
  style.active_fill_rgb = active_fill;
  style.outline_rgb = outline;
  style.text_rgb = text;
  style.has_rgb = true;
  style.corner_radius = corner_radius;
  style.line_width = line_width;
  style.name = name;

  style.font = load_first_font(set.display, font_name);
  if (!style.font) {
    report_no_font(font_name);
    return;
  }
  set.styles.push_back(std::move(style));
}

Style find_style(StyleSet& set, const std::string& name) {
  // An empty name skips the search, so it selects the default even if a stored style has an empty
  // name.
  if (!name.empty()) {
    for (const Style& style : set.styles) {
      if (style.name == name) return style;
    }
  }
  if (set.styles.empty()) return Style{};
  // An index outside the vector is reset to 0 in the set itself, so a lookup can change the set.
  if (set.default_index < 0 || set.default_index >= static_cast<int>(set.styles.size())) {
    set.default_index = 0;
  }
  return set.styles[set.default_index];
}
