#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "toolkit/render/font_cache.h"

struct Style;

// 8 pixels per byte without a font.
int text_width(const LoadedFont* font, std::string_view text);
// Drops bytes from the end until the rest, with "..." after it when those fit at all, is
// no wider than avail. The shorter texts are never measured or cached one by one: a long
// text (the graph's read-out names every series) would otherwise leave hundreds of long
// keys behind on every fit.
std::string fit_text(const Style& style, std::string_view text, int avail);

// Measured text widths keyed by font and bytes. Bounded: once more than `limit` entries
// are stored, the next insertion empties the whole map first. Texts longer than
// `longest_text` bytes are measured every time instead: hashing and comparing such a key
// costs as much as measuring it, and their keys would make the bounded map megabytes big.
class TextWidthCache {
 public:
  static constexpr std::size_t limit = 8192;
  static constexpr std::size_t longest_text = 64;

  std::optional<int> find(const std::string& key) const;
  void insert(std::string key, int width);
  std::size_t size() const { return widths_.size(); }
  void clear() { widths_.clear(); }

 private:
  std::unordered_map<std::string, int> widths_;
};

// The font's resource id in decimal, one NUL byte, then the text bytes.
std::string text_width_key(unsigned long font_id, std::string_view text);

// The process-wide cache text_width uses.
TextWidthCache& text_width_cache();
