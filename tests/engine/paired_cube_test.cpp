// The paired and the four-lane cubes must give math::cube's bits in each
// lane: the SSE2 pair everywhere, the fused four lanes where the CPU runs them.
// Arguments cover the curve weights' range densely, the cubes whose rounding
// the fast paths cannot decide, the ends of the range where their bounds
// hold, and what lies beyond it. Consecutive arguments share a register, so
// that a lane that settles sits beside one that does not.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/paired_cube.h"
#include "engine/math/rounded_math.h"

namespace keldarro {
namespace {

__attribute__((target("avx", "fma"))) void fusedCubesOf(const double* x, double* cubes) {
  _mm256_storeu_pd(cubes, fusedCubeQuad(_mm256_loadu_pd(x)));
}

bool fusedAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
}

uint64_t bitsOf(double x) {
  uint64_t b;
  std::memcpy(&b, &x, sizeof b);
  return b;
}

std::vector<double> arguments() {
  std::vector<double> xs;
  // Curve weights: t and q in [0, 1], where nearly every frame lands.
  uint64_t state = 0x9e3779b97f4a7c15u;
  for (int i = 0; i < 2000000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    xs.push_back(static_cast<double>(state >> 11) * 0x1p-53);
  }
  // q = 1 − t beside t, as the control pass makes them, over every exponent
  // down to where the cubes underflow, each beside a random weight.
  for (int i = 0; i < 200000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const double t = std::ldexp(static_cast<double>(state >> 11) * 0x1p-53, -static_cast<int>(state % 360));
    xs.push_back(t), xs.push_back(1.0 - t);
  }
  // Significands of 17 to 20 bits: cubes of 51 to 60 bits, exact, on a
  // midpoint between two doubles (ties), or within a few bits of one, which
  // no test of a nearby candidate can decide. In [0.5, 1) and scaled down,
  // each beside a random weight and beside another of its kind.
  for (int i = 0; i < 200000; ++i) {
    state = state * 6364136223846793005u + 1442695040888963407u;
    const int bits = 17 + static_cast<int>(state % 4);
    const double m = std::ldexp(static_cast<double>((state >> 11) | (1ull << 52)), -53);
    const double shortSignificand = std::ldexp(std::ldexp(std::floor(std::ldexp(m, bits)), -bits),
                                               -static_cast<int>((state >> 3) % 40));
    xs.push_back(shortSignificand);
    xs.push_back((i & 1) ? static_cast<double>(state >> 11) * 0x1p-53 : shortSignificand * 0.75);
  }
  // Around the edges of the exact-product range, the powers of two and their
  // neighbours, tiny and huge values, and the specials.
  const double special[] = {0.0,         -0.0,        1.0,          0.5,           0x1p-300,
                            0x1p300,     0x1p-341,    0x1p341,      1e-310,        0x1p-1074,
                            1.7e308,     0.99999999,  1.0000000001, 0x1.fffffffffffffp-1,
                            // where the fused cube's range test and the overflow of x³ lie
                            0x1.428a2f98d728bp-297, 0x1.428a2f98d728bp+341,
                            // where the paired cube's bound starts to hold, where its 2^-950 stops
                            // deciding, where its head's cube stops being exact, where that cube
                            // overflows, and where the square does
                            0x1p-316, 0x1p-310, 0x1p-293, 0x1p-342, 0x1.fffffffffffffp341, 0x1p512,
                            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN()};
  for (double s : special) {
    double up = s, down = s;
    for (int k = 0; k < 8; ++k) {
      xs.push_back(up), xs.push_back(-up), xs.push_back(down), xs.push_back(-down);
      up = std::nextafter(up, std::numeric_limits<double>::infinity());
      down = std::nextafter(down, 0.0);
    }
  }
  return xs;
}

TEST(PairedCube, EveryLaneIsTheCorrectlyRoundedCube) {
  std::vector<double> xs = arguments();
  if (xs.size() % 2 != 0) xs.push_back(0.5);
  for (size_t i = 0; i < xs.size(); i += 2) {
    const StereoValue plain = cubePair(pairOf(xs[i], xs[i + 1]));
    ASSERT_EQ(bitsOf(leftOf(plain)), bitsOf(math::cube(xs[i]))) << xs[i];
    ASSERT_EQ(bitsOf(rightOf(plain)), bitsOf(math::cube(xs[i + 1]))) << xs[i + 1];
  }
}

TEST(PairedCube, EveryLaneOfTheFusedQuadIsTheCorrectlyRoundedCube) {
  if (!fusedAvailable()) GTEST_SKIP() << "this CPU has no AVX and FMA to run the fused cubes";
  std::vector<double> xs = arguments();
  while (xs.size() % 4 != 0) xs.push_back(0.5);
  for (size_t i = 0; i < xs.size(); i += 4) {
    double cubes[4];
    fusedCubesOf(&xs[i], cubes);
    for (int k = 0; k < 4; ++k) ASSERT_EQ(bitsOf(cubes[k]), bitsOf(math::cube(xs[i + k]))) << xs[i + k];
  }
}

}  // namespace
}  // namespace keldarro
