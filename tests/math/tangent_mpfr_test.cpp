#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "disagreement_cases.h"
#include "mpfr_reference.h"
#include "rounded_math.h"

namespace keldarro::math::testing {
namespace {

constexpr double kHalfPiBelow = 0x1.921fb54442d18p+0;
constexpr double kEnginePi = 3.141592653589793;

void checkTangent(Comparison& c, double x) { c.check(tangent(x), mpfrTangent(x), "tangent(" + hex(x) + ")"); }

TEST(TangentAgainstMpfr, RandomArgumentsUpToHalfPi) {
  Comparison c("tangent on [0, pi/2)");
  Arguments a(301);
  for (int i = 0; i < 300000; ++i) checkTangent(c, a.uniform(0.0, kHalfPiBelow));
  while (c.checked() < 500000) {
    const double x = a.logUniform(-30, 0);
    if (x <= kHalfPiBelow) checkTangent(c, x);
  }
}

// The stage prewarping, tan(F · π) with F = 15500 / rate, at every integer
// rate above 31 kHz, and the fallback F = 0.45 below.
TEST(TangentAgainstMpfr, StagePrewarpingAtEveryIntegerSampleRate) {
  Comparison c("stage prewarping");
  for (int rate = 31001; rate <= 1000000; ++rate) checkTangent(c, (15500.0 / rate) * kEnginePi);
  checkTangent(c, 0.45 * kEnginePi);
  checkTangent(c, 0.5 * kEnginePi);
}

// Near π/2 the result grows to 1.6e16 and π/2 − x must be known to the last
// bits of π; near π/4 the method switches; near (i + 1/2)/128 the table entry
// does; below 2^-27 tan x rounds to x.
TEST(TangentAgainstMpfr, NeighboursOfTheSwitchingPoints) {
  Comparison c("tangent near switching points");
  double x = kHalfPiBelow;
  for (int k = 0; k < 5000; ++k, x = std::nextafter(x, 0.0)) checkTangent(c, x);
  Arguments a(302);
  for (int i = 0; i < 20000; ++i)
    checkTangent(c, kHalfPiBelow - static_cast<double>(a.bits() % (1u << 20)) * 0x1p-52);
  double points[104] = {0x1.921fb54442d18p-1, 0x1p-27};
  for (int i = 0; i < 102; ++i) points[2 + i] = (i + 0.5) / 128.0;
  for (double p : points) {
    double y = p;
    for (int k = 0; k < 32; ++k) y = std::nextafter(y, 0.0);
    for (int k = 0; k < 64; ++k, y = std::nextafter(y, 1.0)) checkTangent(c, y);
  }
}

TEST(TangentAgainstMpfr, NegativeArgumentsAreOdd) {
  Comparison c("tangent of negative arguments");
  Arguments a(303);
  for (int i = 0; i < 50000; ++i) checkTangent(c, -a.uniform(0.0, kHalfPiBelow));
}

TEST(TangentAgainstMpfr, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double cases[][2] = {{0.0, 0.0},
                             {-0.0, -0.0},
                             {0x1p-1074, 0x1p-1074},
                             {-0x1p-1000, -0x1p-1000},
                             {0x1.fffffffffffffp-28, 0x1.fffffffffffffp-28}};
  for (const auto& row : cases) EXPECT_TRUE(sameBits(tangent(row[0]), row[1])) << hex(row[0]);
  EXPECT_TRUE(std::isnan(tangent(inf)));
  EXPECT_TRUE(std::isnan(tangent(-inf)));
  EXPECT_TRUE(std::isnan(tangent(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isnan(tangent(0x1p40)));
}

// Beyond π/2 correct rounding is not promised, but the reduction by π keeps
// enough bits that it has held for every argument tried.
TEST(TangentAgainstMpfr, ReducedArgumentsBeyondHalfPi) {
  Comparison c("tangent beyond pi/2");
  Arguments a(304);
  for (int i = 0; i < 20000; ++i) {
    const double x = a.logUniform(0, 39);
    if (x > kHalfPiBelow) checkTangent(c, (i & 1) ? -x : x);
  }
}

TEST(TangentAgainstMpfr, ArgumentsWhereTheCLibrariesDisagree) {
  Comparison c("tangent where C libraries disagree");
  for (const auto& row : kTangentDisagreements) {
    c.check(row.expected, mpfrTangent(row.x), "table entry " + hex(row.x));
    checkTangent(c, row.x);
  }
}

}  // namespace
}  // namespace keldarro::math::testing
