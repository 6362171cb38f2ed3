#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

inline constexpr char default_sysfs_root[] = "/sys";
// What fgets keeps of a name file's line in a 96-byte buffer.
inline constexpr size_t longest_name = 95;

/* Parsing */
// The integer at the start of text, read as fscanf "%ld" reads it: leading white space,
// an optional sign, then digits; whatever follows the digits is ignored. nullopt when
// there are no digits or the value does not fit a long.
std::optional<long> parse_leading_long(std::string_view text);

/* Reading sysfs files */
// The integer a sysfs value file holds (opened without blocking; a file that cannot be
// read, holds no integer, or one too large for a long gives nullopt).
std::optional<long> read_sysfs_integer(const std::string& path);
// A sensor file's reading in degrees C (the file holds millidegrees); nullopt when the
// file cannot be opened or read, or holds no integer.
std::optional<double> read_sensor_celsius(const std::string& path);
// The first line of a name file without its newline, cut to at most longest_name bytes
// (never inside a UTF-8 character); empty when the file cannot be read or is empty.
std::string read_name_file(const std::string& path);
