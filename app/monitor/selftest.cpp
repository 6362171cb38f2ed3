/*
 * Holds a fixed set of example zones and checks a produced report against a stored text. The
 * readings come from a formula worked out at compile time, and synthetic_zones hands out views
 * onto them. selftest_difference compares the two texts whole, and only when they differ walks
 * them line by line to name the first difference.
 */
#include "app/monitor/selftest.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "app/monitor/printf_text.h"
#include "app/monitor/run_plan.h"

const char selftest_expected_report[] =
    "zone                     cur     min     max  history\n"
    "x86_pkg_temp           41.0C   35.0C   41.0C  ▁▇▅▂█\n"
    "acpitz                 44.0C   41.0C   46.0C  ▇▄▁█▅\n"
    "iwlwifi_1              47.0C   47.0C   53.0C  ▂█▆▃▁\n"
    "nvme                   57.0C   54.0C   59.0C  ▇▄▁█▅\n"
    "4 zone(s) sampled 5 time(s)\n"
    "selftest: ok (4 mock zones x 5 samples)\n";

namespace {

constexpr std::string_view synthetic_names[synthetic_zone_count] = {"x86_pkg_temp", "acpitz", "iwlwifi_1", "nvme"};

using SyntheticReadings = std::array<std::array<double, max_samples>, synthetic_zone_count>;

// Zone 1 gets 45, 43, 41, 46, 44: from 41, plus 4, 2, 0, 5, 3. Its expected row therefore says cur
// 44, min 41, max 46; a change to the formula must be carried into the expected report.
constexpr SyntheticReadings synthetic_readings = [] {
  SyntheticReadings readings{};
  for (int i = 0; i < synthetic_zone_count; ++i) {
    for (int j = 0; j < max_samples; ++j) readings[i][j] = 6 * i + 35 + (11 * i + 5 * j) % 7;
  }
  return readings;
}();

// The next line of text from `at` (without its newline); moves `at` past it.
std::string_view next_line(std::string_view text, size_t& at) {
  if (at >= text.size()) return {};
  size_t end = text.find('\n', at);
  if (end == text.npos) end = text.size();
  const std::string_view line = text.substr(at, end - at);
  // For a last line without a newline this lands one past the size, which is why the ends are
  // tested with >=.
  at = end + 1;
  return line;
}

}  // namespace

std::vector<ZoneView> synthetic_zones(int readings) {
  const size_t count = size_t(std::clamp(readings, 0, max_samples));
  std::vector<ZoneView> zones;
  for (int i = 0; i < synthetic_zone_count; ++i) {
    // The span points into the static table, so it outlives the returned vector.
    zones.push_back({synthetic_names[i], std::span<const double>(synthetic_readings[i]).first(count)});
  }
  return zones;
}

std::optional<std::string> selftest_difference(const std::string& report) {
  const std::string_view expected = selftest_expected_report;
  if (report == expected) return std::nullopt;
  size_t at_report = 0, at_expected = 0;
  for (int line = 1;; ++line) {
    const bool report_done = at_report >= report.size(), expected_done = at_expected >= expected.size();
    const std::string_view got = next_line(report, at_report), want = next_line(expected, at_expected);
    // The texts are unequal yet every line matched, so only a final newline can differ.
    if (report_done && expected_done) return "output differs in its line ends";
    // Comparing the done flags too catches an extra empty line, which reads the same as no line.
    if (got != want || report_done != expected_done) {
      return printf_text("line %d: expected \"%.*s\", got \"%.*s\"", line, int(want.size()), want.data(),
                         int(got.size()), got.data());
    }
  }
}
