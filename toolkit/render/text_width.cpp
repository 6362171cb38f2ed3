#include "toolkit/render/text_width.h"

#include <X11/Xlib.h>

#include <string>

#include "toolkit/render/color.h"
#include "toolkit/render/font_cache.h"
#include "toolkit/render/style.h"

namespace {

int measure(const LoadedFont& font, std::string_view text) {
  return XTextWidth(static_cast<XFontStruct*>(font.xfont), text.data(),
                    static_cast<int>(text.size()));
}

// Drops bytes from the end until `fits` holds or nothing is left.
template <typename Fits>
std::string_view shorten_until(std::string_view text, Fits fits) {
  while (!text.empty() && !fits(text)) text.remove_suffix(1);
  return text;
}

int uncached_text_width(const LoadedFont* font, std::string_view text) {
  if (!font || !font->xfont) return 8 * static_cast<int>(text.size());
  return measure(*font, text);
}

}  // namespace

std::optional<int> TextWidthCache::find(const std::string& key) const {
  auto hit = widths_.find(key);
  if (hit == widths_.end()) return std::nullopt;
  return hit->second;
}

void TextWidthCache::insert(std::string key, int width) {
  if (widths_.size() > limit) widths_.clear();
  widths_.insert_or_assign(std::move(key), width);
}

std::string text_width_key(unsigned long font_id, std::string_view text) {
  std::string key = std::to_string(font_id);
  key.push_back('\0');
  key.append(text);
  return key;
}

TextWidthCache& text_width_cache() {
  static TextWidthCache cache;
  return cache;
}

int text_width(const LoadedFont* font, std::string_view text) {
  if (!font || !font->xfont) return 8 * static_cast<int>(text.size());
  if (caching_disabled() || text.size() > TextWidthCache::longest_text) return measure(*font, text);
  std::string key = text_width_key(font->fid, text);
  if (auto width = text_width_cache().find(key)) return *width;
  int width = measure(*font, text);
  text_width_cache().insert(std::move(key), width);
  return width;
}

std::string fit_text(const Style& style, std::string_view text, int avail) {
  if (avail <= 0) return {};
  if (text_width(style.font, text) <= avail) return std::string(text);

  static constexpr std::string_view dots = "...";
  auto trial_width = [&](std::string_view s) { return uncached_text_width(style.font, s); };
  if (text_width(style.font, dots) > avail) {
    return std::string(
        shorten_until(text, [&](std::string_view s) { return trial_width(s) <= avail; }));
  }
  std::string candidate;
  std::string_view rest = shorten_until(text, [&](std::string_view s) {
    candidate.assign(s).append(dots);
    return trial_width(candidate) <= avail;
  });
  return std::string(rest).append(dots);
}
