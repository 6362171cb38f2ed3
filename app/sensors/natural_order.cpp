#include "app/sensors/natural_order.h"

#include <algorithm>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The digit run starting at `at`, without its leading zeros.
std::string_view digit_run(std::string_view text, size_t& at) {
  const size_t start = at;
  while (at < text.size() && is_digit(text[at])) ++at;
  std::string_view run = text.substr(start, at - start);
  while (run.size() > 1 && run.front() == '0') run.remove_prefix(1);
  return run;
}

// <0, 0 or >0, ignoring leading zeros.
int natural_compare(std::string_view a, std::string_view b) {
  size_t i = 0, j = 0;
  while (i < a.size() && j < b.size()) {
    if (is_digit(a[i]) && is_digit(b[j])) {
      const std::string_view x = digit_run(a, i);
      const std::string_view y = digit_run(b, j);
      if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
      if (const int c = x.compare(y); c != 0) return c;
      continue;
    }
    if (a[i] != b[j]) return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]) ? -1 : 1;
    ++i;
    ++j;
  }
  if (i < a.size()) return 1;
  if (j < b.size()) return -1;
  return 0;
}

bool chip_before(const SensorRecord& a, const SensorRecord& b) {
  if (a.device != b.device) return natural_less(a.device, b.device);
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
  return c != 0 ? c < 0 : a < b;
}

void sort_in_natural_order(std::vector<SensorRecord>& records) {
  std::stable_sort(records.begin(), records.end(), shown_before);
}
