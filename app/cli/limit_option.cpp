/*
 * Turns the text of a --limit option into high and crit limits in degrees C and lays them over the
 * limits a sensor already has. Parsing builds one override completely before it joins the vector,
 * so a text that fails halfway leaves nothing behind. Applying walks the vector front to back,
 * which makes the order of appending the order of precedence.
 */
#include "app/cli/limit_option.h"

#include <fnmatch.h>

#include <cmath>
#include <cstdlib>

#include "app/monitor/temperature_units.h"

namespace {

constexpr char form[] = "want PATTERN:KIND=VALUE[,KIND=VALUE...], KIND high or crit, as 'Core*:high=80,crit=95'";

// "80", "-5.5", "80C", "176F" in degrees C; nothing for any other text.
std::optional<double> parse_degrees(std::string text) {
  TemperatureUnit unit = TemperatureUnit::celsius;
  if (!text.empty() && (text.back() == 'C' || text.back() == 'c')) {
    text.pop_back();
  } else if (!text.empty() && (text.back() == 'F' || text.back() == 'f')) {
    unit = TemperatureUnit::fahrenheit;
    text.pop_back();
  }
  // Plain decimals only: strtod would take "inf", "nan" and hexadecimal too.
  const size_t digits_from = text.starts_with('-') || text.starts_with('+') ? 1 : 0;
  // An empty text or a lone sign has no digits left and stops here. So do a second sign, an
  // exponent or a space.
  if (text.size() == digits_from || text.find_first_not_of("0123456789.", digits_from) != text.npos) {
    return std::nullopt;
  }
  char* end = nullptr;
  const double number = std::strtod(text.c_str(), &end);
  // "1.2.3" and "." pass the character test, but strtod stops early on them, so end falls short of
  // the text. A run of digits too long for a double becomes infinity and is refused as well.
  if (end != text.c_str() + text.size() || !std::isfinite(number)) return std::nullopt;
  const double celsius = unit == TemperatureUnit::fahrenheit ? from_fahrenheit(number) : number;
  // Tested after the conversion, so one bound serves both units; absolute zero itself is refused.
  if (celsius <= -273.15) return std::nullopt;
  return celsius;
}

}  // namespace

std::optional<std::string> add_limit_override(std::vector<LimitOverride>& overrides, const std::string& value) {
  const std::string invalid = "invalid --limit '" + value + "' (";
  // A glob may hold ':' itself; the list of limits never does.
  const size_t colon = value.rfind(':');
  // "pci:0:high=80" splits at its last colon into the pattern "pci:0" and the list "high=80".
  if (colon == value.npos) return invalid + form + ")";
  LimitOverride override{value.substr(0, colon), {}, {}};
  if (override.pattern.empty()) return invalid + "no pattern before ':'; " + form + ")";
  const std::string list = value.substr(colon + 1);
  if (list.empty()) return invalid + "no limit after ':'; " + form + ")";
  // The <= gives a trailing comma one more, empty item, which is then refused: in "high=80," start
  // becomes 8, equal to the size. Without that comma start becomes 8 against a size of 7 and the
  // loop ends.
  for (size_t start = 0; start <= list.size();) {
    const size_t comma = std::min(list.find(',', start), list.size());
    const std::string item = list.substr(start, comma - start);
    start = comma + 1;
    const size_t equals = item.find('=');
    if (equals == item.npos) return invalid + "'" + item + "' is not KIND=VALUE; " + form + ")";
    const std::string kind = item.substr(0, equals);
    const std::string degrees = item.substr(equals + 1);
    // A kind given twice writes the same field again, so "high=80,high=90" leaves 90.
    std::optional<double>* field = kind == "high" ? &override.high : kind == "crit" ? &override.crit : nullptr;
    if (!field) return invalid + "unknown kind '" + kind + "', want high or crit)";
    const std::optional<double> celsius = parse_degrees(degrees);
    if (!celsius) {
      return invalid + "'" + degrees + "' is not a temperature, want degrees as 80, 80.5C or 176F)";
    }
    *field = celsius;
  }
  // Only checked after the loop, since crit may come before high. Equal values pass, and a kind
  // given alone is not compared with the machine's other limit.
  if (override.high && override.crit && *override.high > *override.crit) return invalid + "high above crit)";
  overrides.push_back(std::move(override));
  return std::nullopt;
}

void apply_limit_overrides(const std::vector<LimitOverride>& overrides, const std::string& shown_name,
                           SensorLimits& limits) {
  for (const LimitOverride& override : overrides) {
    if (fnmatch(override.pattern.c_str(), shown_name.c_str(), 0) != 0) continue;
    // A kind the override does not give keeps the limit it had before.
    if (override.high) limits[LimitKind::high] = Limit{*override.high, std::nullopt};
    if (override.crit) limits[LimitKind::crit] = Limit{*override.crit, std::nullopt};
  }
}
