/*
 * Orders sensor records so that numbers inside names and device paths sort by value.
 * natural_compare walks two texts in step, and device_path_compare applies it to one path
 * component at a time, in hex for bus addresses. The public less functions break ties by bytes,
 * and the sort uses them through shown_before, which picks the fields to compare by the records'
 * source and directory.
 */
#include "app/sensors/natural_order.h"

#include <algorithm>

namespace {

enum class Digits { decimal, hex };

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool is_digit_of(Digits digits, char c) { return digits == Digits::hex ? is_hex_digit(c) : is_digit(c); }
char lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The digit run starting at `at`, without its leading zeros.
std::string_view digit_run(std::string_view text, size_t& at, Digits digits) {
  const size_t start = at;
  while (at < text.size() && is_digit_of(digits, text[at])) ++at;
  // Zeros are dropped below until one digit is left, so "007" gives "7" and "000" gives "0". The
  // caller's position is already past the whole run.
  std::string_view run = text.substr(start, at - start);
  while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
  return run;
}

// Runs without leading zeros: the longer one is the larger, then digit by digit.
int compare_runs(std::string_view x, std::string_view y) {
  // Comparing lengths first puts "9" before "10" without converting to an integer, so a run of any
  // length cannot overflow.
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  for (size_t k = 0; k < x.size(); ++k) {
    // In ASCII the digits come before the lowercase letters, so byte order is also hex value order
    // once the case is folded.
    if (lower(x[k]) != lower(y[k])) return lower(x[k]) < lower(y[k]) ? -1 : 1;
  }
  return 0;
}

// <0, 0 or >0, ignoring leading zeros.
int natural_compare(std::string_view a, std::string_view b, Digits digits = Digits::decimal) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit_of(digits, a[i]) && is_digit_of(digits, b[j])) {
      const std::string_view x = digit_run(a, i, digits);
      const std::string_view y = digit_run(b, j, digits);
      if (const int c = compare_runs(x, y); c != 0) return c;
      continue;
    }
    // Compared as unsigned, so that UTF-8 bytes sort after ASCII even where char is signed.
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

// A bus address written in hex: a PCI function "0000:0a:00.0", a PCI root "pci0000:00",
// a HID device "0003:046D:C52B.0004". Read in decimal, 0a would come before 09.
bool is_hex_address(std::string_view component) {
  if (component.starts_with("pci")) component.remove_prefix(3);
  // The colon is required: a plain name made of hex letters, such as "face", stays text.
  return component.find(':') != component.npos &&
         std::all_of(component.begin(), component.end(), [](char c) { return is_hex_digit(c) || c == ':' || c == '.'; });
}

std::string_view next_component(std::string_view path, size_t& at) {
  const size_t slash = std::min(path.find('/', at), path.size());
  const std::string_view component = path.substr(at, slash - at);
  // After the last component this is one past the end of the path, which ends the caller's loop.
  at = slash + 1;
  return component;
}

int device_path_compare(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    const std::string_view x = next_component(a, i);
    const std::string_view y = next_component(b, j);
    // Both components must be addresses, so that the two are always read in the same base.
    const bool hex = is_hex_address(x) && is_hex_address(y);
    if (const int c = natural_compare(x, y, hex ? Digits::hex : Digits::decimal); c != 0) return c;
  }
  // A path that continues the other comes later: a parent device precedes its children.
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool chip_before(const SensorRecord& a, const SensorRecord& b) {
  if (a.device != b.device) return device_path_less(a.device, b.device);
  if (a.chip_name != b.chip_name) return a.chip_name < b.chip_name;
  return natural_less(dir_name(a), dir_name(b));
}

bool shown_before(const SensorRecord& a, const SensorRecord& b) {
  if (a.source != b.source) return a.source == SensorSource::thermal_zone;
  if (a.source == SensorSource::thermal_zone) return natural_less(dir_name(a), dir_name(b));
  if (a.dir != b.dir) return chip_before(a, b);
  return natural_less(a.stem, b.stem);
}

}  // namespace

bool natural_less(std::string_view a, std::string_view b) {
  const int c = natural_compare(a, b);
  // "temp01" and "temp1" compare equal by value; byte order then puts "temp01" first.
  return c != 0 ? c < 0 : a < b;
}

bool device_path_less(std::string_view a, std::string_view b) {
  const int c = device_path_compare(a, b);
  return c != 0 ? c < 0 : a < b;
}

void sort_in_natural_order(std::vector<SensorRecord>& records) {
  std::stable_sort(records.begin(), records.end(), shown_before);
}
