#include "toolkit/render/font_cache.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "toolkit/render/color.h"

namespace {

using FontKey = std::pair<std::uintptr_t, std::string>;

// Map nodes and deque elements never move, so the pointers handed out stay valid. Fonts
// stay loaded for the life of the process, so their records are never destroyed either
// (not even at exit, where a destroyed map would strand the fonts' client-side structs).
std::map<FontKey, LoadedFont>& font_cache() {
  static auto* cache = new std::map<FontKey, LoadedFont>;
  return *cache;
}

// Fonts loaded while caching is off.
std::deque<LoadedFont>& uncached_fonts() {
  static auto* fonts = new std::deque<LoadedFont>;
  return *fonts;
}

LoadedFont describe(XFontStruct* font) {
  return LoadedFont{font->fid, font->ascent, font->descent, font};
}

}  // namespace

const LoadedFont* load_font(Display* display, const std::string& name) {
  if (name.empty()) return nullptr;
  const bool cached = !caching_disabled();
  FontKey key{reinterpret_cast<std::uintptr_t>(display), name};
  if (cached) {
    auto hit = font_cache().find(key);
    if (hit != font_cache().end()) return &hit->second;
  }
  XFontStruct* font = XLoadQueryFont(display, name.c_str());
  if (!font) return nullptr;
  if (!cached) return &uncached_fonts().emplace_back(describe(font));
  LoadedFont& slot = font_cache()[std::move(key)];
  slot = describe(font);
  return &slot;
}
