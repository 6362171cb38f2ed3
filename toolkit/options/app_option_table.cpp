#include "toolkit/options/app_option_table.h"

namespace {

// The common options' texts start after a name column of this many characters.
constexpr size_t name_column = 22;

}  // namespace

std::string app_options_usage_text(const AppOptionTable& table) {
  std::string text = "app options:";
  for (const AppOption& option : table) {
    std::string synopsis = option.value_name.empty() ? option.name : option.name + " " + option.value_name;
    if (synopsis.size() < name_column) synopsis.resize(name_column, ' ');
    text += "\n  " + synopsis + " " + option.help;
  }
  return text;
}
