#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The options an application accepts beyond the common ones, one row each. The parser
// walks the common options first, so an application cannot take over one of their names.
struct AppOption {
  std::string name;        // "--hide"
  std::string value_name;  // "PATTERN" for an option with a value; empty for a flag
  std::string help;        // the rest of its line in the usage text
  // A value option given without a value, or with an empty one, is a usage error with
  // this message ("--hide needs a pattern").
  std::string missing_value_message;
  // Takes the value (empty for a flag); a returned message is reported as a usage error.
  std::function<std::optional<std::string>(const std::string& value)> apply;
};

using AppOptionTable = std::vector<AppOption>;

/* Usage text */
// "app options:" and one line per row, aligned with the common block; no final newline,
// as build_usage takes the application's text.
std::string app_options_usage_text(const AppOptionTable& table);
