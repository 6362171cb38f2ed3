#include "app/sensors/name_text.h"

#include <cstdio>

namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// The length a lead byte announces: 1 for ASCII, 2..4 for a lead byte, 0 for a byte that
// cannot start a character (a continuation, 0xC0, 0xC1, 0xF5 and above).
size_t announced_length(unsigned char byte) {
  if (byte < 0x80) return 1;
  if (byte >= 0xC2 && byte <= 0xDF) return 2;
  if (byte >= 0xE0 && byte <= 0xEF) return 3;
  if (byte >= 0xF0 && byte <= 0xF4) return 4;
  return 0;
}

// The length of the well-formed character at `at`, 0 when the bytes there are not one
// (overlong forms, surrogates and code points past U+10FFFF included).
size_t character_length(std::string_view text, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  const size_t length = announced_length(byte(at));
  if (length == 0 || at + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if (!is_continuation(byte(at + i))) return 0;
  }
  const unsigned char second = length > 1 ? byte(at + 1) : 0;
  switch (byte(at)) {
    case 0xE0:
      return second >= 0xA0 ? length : 0;
    case 0xED:
      return second < 0xA0 ? length : 0;
    case 0xF0:
      return second >= 0x90 ? length : 0;
    case 0xF4:
      return second < 0x90 ? length : 0;
    default:
      return length;
  }
}

// C0 controls, DEL, and the C1 controls U+0080..U+009F (0xC2 0x80..0x9F).
bool is_control(std::string_view character) {
  const auto first = static_cast<unsigned char>(character[0]);
  if (character.size() == 1) return first < 0x20 || first == 0x7F;
  return character.size() == 2 && first == 0xC2 && static_cast<unsigned char>(character[1]) < 0xA0;
}

void append_escaped(std::string& out, std::string_view bytes) {
  for (const char c : bytes) {
    char escape[5];
    std::snprintf(escape, sizeof escape, "\\x%02x", static_cast<unsigned char>(c));
    out += escape;
  }
}

}  // namespace

size_t cut_length(std::string_view text, size_t max_bytes) {
  if (text.size() <= max_bytes) return text.size();
  if (!is_continuation(static_cast<unsigned char>(text[max_bytes]))) return max_bytes;
  // The lead byte, up to three bytes before the cut, of the character the cut would split.
  for (size_t back = 1; back <= 3 && back <= max_bytes; ++back) {
    const auto byte = static_cast<unsigned char>(text[max_bytes - back]);
    if (!is_continuation(byte)) return announced_length(byte) > back ? max_bytes - back : max_bytes;
  }
  return max_bytes;
}

void cut_to_fit(std::string& text, size_t max_bytes) { text.resize(cut_length(text, max_bytes)); }

std::string valid_utf8(std::string_view name) {
  std::string text;
  for (size_t at = 0; at < name.size();) {
    const size_t length = character_length(name, at);
    if (length == 0) {
      text += "\xEF\xBF\xBD";
      ++at;
    } else {
      text += name.substr(at, length);
      at += length;
    }
  }
  return text;
}

std::string console_name(std::string_view name) {
  std::string shown;
  for (size_t at = 0; at < name.size();) {
    const size_t length = character_length(name, at);
    const std::string_view character = name.substr(at, length == 0 ? 1 : length);
    if (length == 0 || is_control(character))
      append_escaped(shown, character);
    else
      shown += character;
    at += character.size();
  }
  return shown;
}

size_t character_count(std::string_view text) {
  size_t count = 0;
  for (const char c : text) count += !is_continuation(static_cast<unsigned char>(c));
  return count;
}
