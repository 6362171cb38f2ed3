#pragma once
#include <array>
#include <span>
#include <string_view>

#include "toolkit/render/rgb.h"

// Palette roles, addressed by index; drawing reads roles 0-6 only.
namespace role {
enum PaletteRole : int {
  background = 0,
  foreground,
  surface,
  accent,
  selection,
  border,
  muted,
  green,
  yellow,
  red,
  blue,
  green_alt,
  yellow_alt,
  red_alt,
  purple,
  cyan,
  orange,
  extra,
  count
};
}

struct Palette {
  std::array<Rgb, role::count> colors;
  const Rgb& operator[](int role_index) const { return colors[role_index]; }
};

struct Theme {
  const char* id;
  const char* display_name;
  const char* description;
  bool dark;
  Palette palette;
};

/* Theme table */
std::span<const Theme> all_themes();
// Exact, case-sensitive match of the whole id; nullptr when no row has it.
const Theme* find_theme(std::string_view id);

// The picked theme, or nullptr. Written by the option parser only, before any window exists.
extern const Theme* current_theme;
