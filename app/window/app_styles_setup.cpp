/*
 * Fills the shared app_styles set with two styles and picks its default. Only "default" follows
 * app_theme; "dark" keeps fixed colours whatever theme is picked.
 */
#include "app/window/app_styles_setup.h"

#include "app/app_state.h"
#include "toolkit/render/theme.h"

namespace {

constexpr int style_corner_radius = 6;
constexpr int style_line_width = 1;

// The theme's colour for the role when a theme is picked, the grey otherwise.
Rgb theme_or(int palette_role, Rgb grey) {
  return app_theme ? app_theme->palette[palette_role] : grey;
}

}  // namespace

void setup_app_styles() {
  // These are copies of the globals, so the display must be open and the window created before
  // this runs.
  app_styles.display = app_display;
  app_styles.window = app_window;
  app_styles.screen = app_screen;
  app_styles.gc = app_gc;
  app_styles.default_index = 0;
  add_style(app_styles, "default", theme_or(role::surface, {225, 225, 225}),
            theme_or(role::border, {120, 120, 120}), theme_or(role::foreground, {60, 60, 60}),
            theme_or(role::foreground, {20, 20, 20}), style_corner_radius, style_line_width,
            style_font_name);
  add_style(app_styles, "dark", {45, 45, 48}, {20, 20, 22}, {200, 200, 200}, {240, 240, 240},
            style_corner_radius, style_line_width, style_font_name);
  // Looks the index up by name, so it does not depend on where add_style puts an entry; without a
  // match the 0 above stays.
  for (int i = 0; i < static_cast<int>(app_styles.styles.size()); ++i) {
    if (app_styles.styles[i].name == "default") {
      app_styles.default_index = i;
      break;
    }
  }
}
