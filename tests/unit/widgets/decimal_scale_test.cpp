/*
 * Checks the number helpers behind the graph's axes: powers of ten, the decade of a value, the
 * tick step and rounding to int. The expected values come from strtod, log10 with pow, and lround,
 * and are compared without a tolerance, so a difference in the last bit fails. The random
 * generators have fixed seeds, so that a failure can be repeated.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <random>

#include "toolkit/render/rounded_look.h"
#include "toolkit/widgets/decimal_scale.h"
#include "toolkit/widgets/graph.h"

namespace {

double nearest_power_of_ten(int k) {
  char text[16];
  std::snprintf(text, sizeof text, "1e%d", k);
  return std::strtod(text, nullptr);
}

TEST(DecimalScale, PowersOfTenAreTheNearestDoubles) {
  // Goes past both ends of the double range: powers from 1e-324 down become 0 and those from 1e309
  // up infinity, with the denormal ones in between.
  for (int k = -400; k <= 400; ++k) EXPECT_EQ(power_of_ten(k), nearest_power_of_ten(k)) << k;
  EXPECT_EQ(power_of_ten(-1000), 0);
  EXPECT_EQ(power_of_ten(1000), std::numeric_limits<double>::infinity());
}

TEST(DecimalScale, DecadeBracketsTheValue) {
  std::mt19937_64 random(16);
  std::uniform_real_distribution<double> exponent(-320, 308);
  std::vector<double> values = {std::numeric_limits<double>::denorm_min(),
                                std::numeric_limits<double>::min(),
                                std::numeric_limits<double>::max(), 1, 9.999, 10, 0.1, 1e22, 1e23};
  for (int k = -300; k <= 300; k += 7) {
    const double p = power_of_ten(k);
    // A power and its two neighbours are where a decade is easiest to miss: the double just below
    // 10^k belongs to k - 1, the power itself to k.
    values.push_back(p);
    values.push_back(std::nextafter(p, 0.0));
    values.push_back(std::nextafter(p, 1e300));
  }
  for (int i = 0; i < 2000; ++i) values.push_back(std::pow(10.0, exponent(random)));
  for (double a : values) {
    const int k = decade_of(a);
    EXPECT_LE(power_of_ten(k), a) << a;
    // This holds at the ends too. For the largest double k is 308 and the next power is infinity;
    // for the smallest denormal k is -324, whose power is 0.
    EXPECT_GT(power_of_ten(k + 1), a) << a;
  }
}

// The axis step as 10^floor(log10(a)) gives it, away from the last bits below a power of
// ten (where log10 rounds up to the next decade), and for ranges that have no step.
TEST(DecimalScale, TickStepAsTheLogarithmGivesIt) {
  auto by_logarithm = [](double lo, double hi) {
    // Aims at about six steps and snaps to 1, 2, 5 or 10 times the decade. For 0..100, a is 16.7,
    // c is 10 and r is 1.67, which gives a step of 20.
    const double a = (hi - lo) / 6;
    const double c = std::pow(10.0, std::floor(std::log10(a)));
    const double r = a / c;
    return r < 1.5 ? c : r < 3.5 ? 2 * c : r < 7.5 ? 5 * c : 10 * c;
  };
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> span(-12, 12);
  std::uniform_real_distribution<double> start(-100, 100);
  for (int i = 0; i < 5000; ++i) {
    const double lo = start(random);
    const double hi = lo + std::pow(10.0, span(random));
    EXPECT_EQ(tick_step(lo, hi), by_logarithm(lo, hi)) << lo << ".." << hi;
  }
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Odd {
    double lo, hi;
  };
  // For 5..5 both a and c are 0, so r is 0 / 0, a NaN that fails each comparison, and 10 * c
  // leaves 0. A reversed range gives NaN, an infinite one infinity.
  for (const Odd& o : {Odd{5, 5}, Odd{5, 4}, Odd{0, inf}, Odd{0, nan}, Odd{-inf, inf}, Odd{0, 1e-322}}) {
    const double ours = tick_step(o.lo, o.hi), theirs = by_logarithm(o.lo, o.hi);
    // NaN is not equal to itself, so a pair of NaNs has to be accepted separately.
    EXPECT_TRUE(ours == theirs || (std::isnan(ours) && std::isnan(theirs)))
        << o.lo << ".." << o.hi << ": " << ours << " vs " << theirs;
  }
}

TEST(DecimalScale, RoundingHalfAwayMatchesLround) {
  const double inf = std::numeric_limits<double>::infinity();
  // 0.49999999999999994 is the largest double below 0.5: adding 0.5 and truncating would give 1
  // where lround gives 0.
  const double values[] = {0.0, -0.0, 0.49999999999999994, -0.49999999999999994, 0.5, -0.5,
                           1.5, 2.5, -2.5, 17.6, -17.6, 4503599627370495.5, 1e15 + 0.5,
                           2147483647.5, -2147483648.5, 1e18, 9.3e18, -9.3e18, 1e300, inf, -inf,
                           std::numeric_limits<double>::quiet_NaN()};
  // lround returns a long, so for values beyond int, such as 2147483647.5, the narrowing is part
  // of what has to match.
  for (double v : values) EXPECT_EQ(round_half_away(v), static_cast<int>(std::lround(v))) << v;
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> any(-1e6, 1e6);
  for (int i = 0; i < 10000; ++i) {
    const double v = any(random);
    ASSERT_EQ(round_half_away(v), static_cast<int>(std::lround(v))) << v;
  }
}

}  // namespace
