#include "toolkit/widgets/decimal_scale.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// 10^22 is the largest power of ten a double holds exactly.
constexpr int exact_powers = 22;

}  // namespace

double power_of_ten(int k) {
  if (-exact_powers <= k && k <= exact_powers) {
    double p = 1;
    for (int i = 0; i < (k < 0 ? -k : k); ++i) p *= 10;  // exact
    return k < 0 ? 1 / p : p;                          // one correctly rounded division
  }
  if (k < -400) return 0;
  if (k > 400) return 1.0 / 0.0;
  char text[16];
  std::snprintf(text, sizeof text, "1e%d", k);
  return std::strtod(text, nullptr);  // correctly rounded
}

int decade_of(double a) {
  // The binary exponent puts the decade within one or two of k: log10(2) is about 0.301.
  const int exponent = int((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff) - 1023;
  int k = exponent * 301 / 1000;
  while (power_of_ten(k) > a) --k;
  while (power_of_ten(k + 1) <= a) ++k;
  return k;
}
