/*
 * Sets cube beside a reference computed with MPFR, over random and chosen arguments. The random
 * tests draw from an Arguments generator and pass each value to checkCube, which computes both
 * results and hands them to the test's Comparison with the argument in hexadecimal. Special values
 * skip MPFR and are held against fixed results, and the disagreement table is itself checked
 * before its arguments are used.
 */
#include <gtest/gtest.h>
#include <mpfr.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "disagreement_cases.h"
#include "mpfr_reference.h"
#include "rounded_math.h"

namespace keldarro::math::testing {
namespace {

void checkCube(Comparison& c, double x) { c.check(cube(x), mpfrCube(x), "cube(" + hex(x) + ")"); }

TEST(CubeAgainstMpfr, RandomCurveParametersOnTheUnitInterval) {
  Comparison c("cube on [0, 1]");
  Arguments a(101);
  for (int i = 0; i < 400000; ++i) checkCube(c, a.uniform(0.0, 1.0));
}

TEST(CubeAgainstMpfr, RandomFloatCutoffs) {
  Comparison c("cube of float arguments");
  Arguments a(102);
  while (c.checked() < 200000) {
    // Any 32-bit pattern may come up, so infinities and NaNs are skipped and do not count towards
    // the 200000. Cubes of nonzero floats run from 2^-447 to below 2^384, within the normal
    // doubles.
    const uint32_t u = static_cast<uint32_t>(a.bits());
    float f;
    std::memcpy(&f, &u, sizeof f);
    if (std::isfinite(f)) checkCube(c, static_cast<double>(f));
  }
}

// Every exponent equally likely: overflow, the subnormal range and
// underflow to zero each take a share.
TEST(CubeAgainstMpfr, RandomDoublesOfEveryMagnitude) {
  Comparison c("cube of any finite double");
  Arguments a(103);
  for (int i = 0; i < 400000; ++i) checkCube(c, a.anyFinite());
}

// An odd integer of 18 bits from 2^(53/3) up cubes to 54 bits: exactly
// halfway between two doubles. Smaller ones cube exactly.
TEST(CubeAgainstMpfr, ExactCubesAndMidpoints) {
  Comparison c("cube with exact or midpoint results");
  Arguments a(104);
  for (int i = 0; i < 40000; ++i) {
    // The | 1 makes the value odd, from 208065 to 262143, so its cube's last bit is the 54th.
    const double odd = static_cast<double>(((a.bits() % (262144 - 208064)) + 208064) | 1);
    const double small = static_cast<double>(a.bits() % 208064);
    const int shift = static_cast<int>(a.bits() % 680) - 340;
    checkCube(c, std::ldexp(odd, shift) * ((i & 1) ? -1.0 : 1.0));
    checkCube(c, std::ldexp(small, shift));
  }
}

// Around the arguments whose cube is the largest double, 2^1024, the least
// subnormal and half of it, 2^-1022, and the ends of the fast path.
TEST(CubeAgainstMpfr, NeighboursOfTheRangeLimits) {
  Comparison c("cube near range limits");
  // m · 2^e
  const long targets[][2] = {{(1L << 53) - 1, 971},
                             {1, 1024},
                             {1, -1074},
                             {1, -1075},
                             {3, -1076},
                             {1, -1022},
                             {1, -900},
                             {1, 900},
                             {1, 0},
                             {1, -1060}};
  mpfr_t t, root;
  mpfr_init2(t, 200);
  mpfr_init2(root, 53);
  for (const auto& target : targets) {
    // 200 bits hold every target exactly, even 2^1024 and 2^-1075, which no double can.
    mpfr_set_si_2exp(t, target[0], target[1], MPFR_RNDN);
    mpfr_cbrt(root, t, MPFR_RNDN);
    double x = mpfr_get_d(root, MPFR_RNDN);
    // Starting 64 doubles lower, the 128 steps below cover both sides of the limit.
    for (int k = 0; k < 64; ++k) x = std::nextafter(x, 0.0);
    for (int k = 0; k < 128; ++k, x = std::nextafter(x, 1e308)) {
      checkCube(c, x);
      checkCube(c, -x);
    }
  }
  mpfr_clear(t);
  mpfr_clear(root);
}

TEST(CubeAgainstMpfr, SpecialValues) {
  const double inf = std::numeric_limits<double>::infinity();
  const double cases[][2] = {
      {0.0, 0.0},   {-0.0, -0.0},          {1.0, 1.0},      {-1.0, -1.0},    {0.5, 0.125}, {inf, inf},
      {-inf, -inf}, {0x1p-358, 0x1p-1074}, {0x1p-359, 0.0}, {0x1p+342, inf},
  };
  // Bits are compared so that -0.0 differs from 0.0. 2^-359 cubes to 2^-1077, under half the least
  // subnormal, hence zero.
  for (const auto& row : cases) EXPECT_TRUE(sameBits(cube(row[0]), row[1])) << hex(row[0]);
  EXPECT_TRUE(std::isnan(cube(std::numeric_limits<double>::quiet_NaN())));
}

TEST(CubeAgainstMpfr, ArgumentsWhereTheCLibrariesDisagree) {
  Comparison c("cube where C libraries disagree");
  for (const auto& row : kCubeDisagreements) {
    // Checks the table's own value first, so a wrong entry is reported as such.
    c.check(row.expected, mpfrCube(row.x), "table entry " + hex(row.x));
    checkCube(c, row.x);
  }
}

}  // namespace
}  // namespace keldarro::math::testing
