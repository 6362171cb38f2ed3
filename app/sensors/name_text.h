#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// Sensor names are whatever bytes a driver put in its type or label file: mostly UTF-8
// text, sometimes with control bytes or bytes that are not UTF-8 at all.

/* Cutting */
// The length of text cut to at most max_bytes without splitting a UTF-8 character: a
// character that would not fit whole goes entirely.
size_t cut_length(std::string_view text, size_t max_bytes);
void cut_to_fit(std::string& text, size_t max_bytes);

/* As text */
// The name with each byte that is not part of well-formed UTF-8 replaced by U+FFFD, for
// formats that must be valid UTF-8 throughout.
std::string valid_utf8(std::string_view name);

/* On a terminal */
// The name as a terminal may be given it: control characters (C0, DEL and C1) and bytes
// that are not UTF-8 are written as \xNN, one per byte, so that a name can neither move
// the cursor nor switch the terminal's modes. Everything else is kept.
std::string console_name(std::string_view name);
// The characters of well-formed UTF-8 text (console_name gives such text): what a
// terminal advances by, wide East Asian characters aside.
size_t character_count(std::string_view text);
