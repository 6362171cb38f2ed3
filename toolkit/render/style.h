/*
 * Plain records for drawing: a Style holds its colors both as pixel values and as RGB, and a
 * StyleSet gathers styles with the X handles they are drawn through.
 */
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "toolkit/render/font_cache.h"
#include "toolkit/render/rgb.h"
#include "toolkit/render/x_forward.h"

struct Style {
  uint32_t fill_color = 0;
  uint32_t active_fill_color = 0;
  uint32_t outline_color = 0;
  uint32_t text_color = 0;
  Rgb fill_rgb;
  Rgb active_fill_rgb;
  Rgb outline_rgb;
  Rgb text_rgb;
  // False in a blank Style, whose RGB fields hold no chosen colors; add_style sets it.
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
  // find_style uses this when no name matches.
  int default_index = 0;
};

/* Styles */
// Adds nothing, and prints "Failed to load any font (tried: ...)", when no font loads.
void add_style(StyleSet& set, const std::string& name, Rgb fill, Rgb active_fill, Rgb outline,
               Rgb text, int corner_radius, int line_width, const std::string& font_name);
Style find_style(StyleSet& set, const std::string& name);
