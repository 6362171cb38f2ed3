#include "toolkit/render/text_width.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "toolkit/render/color.h"
#include "toolkit/render/font_cache.h"
#include "toolkit/render/style.h"

namespace {

int measure(const LoadedFont& font, std::string_view text) {
  return XTextWidth(static_cast<XFontStruct*>(font.xfont), text.data(),
                    static_cast<int>(text.size()));
}

int uncached_text_width(const LoadedFont* font, std::string_view text) {
  if (!font || !font->xfont) return 8 * static_cast<int>(text.size());
  return measure(*font, text);
}

// The longest leading part of text no wider than room: what dropping bytes from the end
// until the rest fits leaves. A core font's text is as wide as the sum of its bytes'
// widths, so one pass over the bytes finds it, where measuring every shorter text anew
// would take time in the square of its length (a read-out naming 32 series, on every
// motion of the pointer).
std::string_view longest_part_within(const LoadedFont* font, std::string_view text, int room) {
  std::vector<int> widths(text.size() + 1, 0);  // widths[k]: the first k bytes
  for (std::size_t k = 0; k < text.size(); ++k) {
    widths[k + 1] = widths[k] + uncached_text_width(font, text.substr(k, 1));
  }
  std::size_t k = text.size();
  while (k > 0 && widths[k] > room) --k;
  return text.substr(0, k);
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
  const int dots_width = text_width(style.font, dots);
  if (dots_width > avail) return std::string(longest_part_within(style.font, text, avail));
  return std::string(longest_part_within(style.font, text, avail - dots_width)).append(dots);
}
