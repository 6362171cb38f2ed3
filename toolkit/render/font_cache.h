#pragma once
#include <string>

#include "toolkit/render/x_forward.h"

// A loaded core font: the metrics text layout needs, plus the XFontStruct* (kept
// opaque here so that headers need not include Xlib). Owned by the font cache.
struct LoadedFont {
  unsigned long fid = 0;
  int ascent = 0;
  int descent = 0;
  void* xfont = nullptr;
};

const LoadedFont* load_font(Display* display, const std::string& name);
inline int font_height(const LoadedFont* font) { return font ? font->ascent + font->descent : 0; }
