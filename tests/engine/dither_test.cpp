#include "engine/dither.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace keldarro {
namespace {

using testing::makeEngine;
using testing::processed;
using testing::Stereo;
using testing::testSignal;

// e from the power 2^(e − 1), where e is the float exponent of the value.
int ditherExponent(double z) {
  int e = 0;
  std::frexp(leftOf(ditherPower(roundToFloatPair(both(z)))), &e);
  return e;
}

TEST(Dither, ExponentIsTakenAfterRoundingToFloat) {
  const struct {
    double z;
    int e;
  } cases[] = {
      {0.0, 0},
      {-0.0, 0},
      {0.75, 0},
      {-0.5, 0},
      {std::nextafter(1.0, 0.0), 1},  // rounds up to 1.0f
      {1.0, 1},
      {3.0, 2},
      {1e-3, -9},
      {1e-40, -132},  // a subnormal float
      {std::numeric_limits<double>::infinity(), 0},
      {1e300, 0},  // overflows the float
  };
  for (const auto& c : cases) EXPECT_EQ(ditherExponent(c.z), c.e) << c.z;
}

// The dither's form for music takes the exponent after rounding without the
// round trip through float; in its range it must give the full form's floats
// bit for bit, most of all where rounding carries into the next binade, and
// the range check must send every other value to the full form.
TEST(Dither, NormalFormMatchesTheFullOneInItsRange) {
  std::vector<double> inRange, outOfRange = {0.0, -0.0, 0x1p-127, 1e-45, 0x1.fffffffffffffp-127, 0x1p127, 3e38};
  for (int k : {-126, -125, -60, -1, 0, 1, 40, 126}) {
    const double p = std::ldexp(1.0, k);
    const double carry = 2.0 * p - p * 0x1p-24;  // rounds up to 2p as a float
    for (double z : {p, 1.5 * p, carry, std::nextafter(carry, 0.0), std::nextafter(carry, 4.0 * p),
                     std::nextafter(2.0 * p, 0.0)}) {
      inRange.push_back(z);
      inRange.push_back(-z);
    }
  }
  const uint32_t states[] = {1u, 2147483647u, 2147483648u, 4294967295u, 123456789u};
  // The two floats' bits.
  auto bitsOf = [](__m128 f) {
    uint32_t bits[4];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(bits), _mm_castps_si128(f));
    return std::make_pair(bits[0], bits[1]);
  };
  for (uint32_t state : states) {
    const GeneratorPair g = generatorPair(state, xorshiftStep(state));
    for (double z : inRange) {
      StereoValue smallest = both(std::numeric_limits<double>::infinity()), largest = both(0.0);
      const StereoValue zz = pairOf(z, -z);
      ASSERT_EQ(bitsOf(normalDitherToFloat(zz, g, smallest, largest)), bitsOf(ditherToFloat(zz, g))) << z;
      ASSERT_TRUE(allNormal(smallest, largest)) << z;
    }
  }
  for (double z : outOfRange) {
    StereoValue smallest = both(std::numeric_limits<double>::infinity()), largest = both(0.0);
    normalDitherToFloat(pairOf(0.5, z), generatorPair(1u, 1u), smallest, largest);
    EXPECT_FALSE(allNormal(smallest, largest)) << z;
  }
}

// The noise spans about ±0.91 of a float ulp at the value's exponent, and
// silence leaves the 32-bit path as noise of the size of a value near 1.
TEST(Dither, NoiseStaysBelowOneFloatUlp) {
  GeneratorPair generators = generatorPair(4294967255u, 4294948829u);
  for (double z : {0.0, 0.75, -0.6, 0.001, 3.0}) {
    const double ulp = std::ldexp(1.0, ditherExponent(z) - 24);
    for (int i = 0; i < 1000; ++i) {
      float left = 0, right = 0;
      storeFrame(pairOf(z, z), generators, left, right);
      // The noise before rounding is below 0.92 ulp, so the float is at most
      // one ulp off once rounding adds its half.
      ASSERT_LE(std::fabs(left - z), 1.42 * ulp) << z;
      ASSERT_LE(std::fabs(right - z), 1.42 * ulp) << z;
    }
  }
  float left = 0, right = 0;
  storeFrame(both(0.0), generators, left, right);
  EXPECT_NE(left, 0.0f);
  EXPECT_NE(right, left);
}

// The noise's reach, as a number: the generators' extreme states give
// ±0.9138 of a float ulp at the value's exponent (2^-24 at 0.75), before the
// rounding to float.
TEST(Dither, ExtremeStatesGiveNinetyOneHundredthsOfAnUlp) {
  const struct {
    uint32_t state;
    double ulps;
  } cases[] = {{4294967295u, 0.913844247}, {1u, -0.913844246}, {2147483647u, 0.0}};
  for (const auto& c : cases) {
    const StereoValue noise = ditherPower(roundToFloatPair(both(0.75))) * ditherNoise(generatorPair(c.state, c.state));
    EXPECT_NEAR(leftOf(noise) / 0x1p-24, c.ulps, 1e-9) << c.state;
    EXPECT_EQ(rightOf(noise), leftOf(noise)) << c.state;
  }
}

// The 64-bit path stores the chain's values without noise; the 32-bit path
// of an identical engine differs from them by the noise and the rounding only.
TEST(Dither, SixtyFourBitPathAddsNoNoise) {
  auto input32 = testSignal<float>(2048);
  Stereo<double> input64(input32.frames());
  for (size_t i = 0; i < input32.frames(); ++i) {
    input64.left[i] = input32.left[i];
    input64.right[i] = input32.right[i];
  }
  auto e32 = makeEngine();
  auto e64 = makeEngine();
  const auto out32 = processed(*e32, input32);
  const auto out64 = processed(*e64, input64);
  int beyondFloatPrecision = 0;
  for (size_t i = 0; i < out32.frames(); ++i) {
    const double z = out64.left[i];
    const double ulp = std::ldexp(1.0, ditherExponent(z) - 24);
    EXPECT_LE(std::fabs(out32.left[i] - z), 1.5 * ulp) << i;
    if (static_cast<double>(static_cast<float>(z)) != z) ++beyondFloatPrecision;
  }
  EXPECT_GT(beyondFloatPrecision, 2000);
}

TEST(Dither, EachPathStepsEachGeneratorOncePerFrameAcrossSwitches) {
  auto e = makeEngine();
  uint32_t left = e->state().generatorL, right = e->state().generatorR;
  // The 64-bit path steps the generators of a short call frame by frame and
  // leaps over a long call's runs.
  const int calls[][2] = {{32, 100}, {64, 7}, {32, 0}, {64, 1}, {32, 513}, {64, 64}, {64, 1000}, {32, 3}};
  for (const auto& call : calls) {
    if (call[0] == 32)
      processed(*e, testSignal<float>(call[1]));
    else
      processed(*e, testSignal<double>(call[1]));
    for (int i = 0; i < call[1]; ++i) {
      left = xorshiftStep(left);
      right = xorshiftStep(right);
    }
    EXPECT_EQ(e->state().generatorL, left);
    EXPECT_EQ(e->state().generatorR, right);
  }
}

template <typename Sample>
void expectInPlaceMatchesSeparateBuffers() {
  const auto input = testSignal<Sample>(1000);
  auto a = makeEngine();
  auto b = makeEngine();
  const auto separate = processed(*a, input);
  auto buffer = input;
  Sample* io[2] = {buffer.left.data(), buffer.right.data()};
  if constexpr (sizeof(Sample) == 4)
    b->processReplacing(io, io, 1000, 44100.0f);
  else
    b->processDoubleReplacing(io, io, 1000, 44100.0f);
  EXPECT_EQ(buffer.left, separate.left);
  EXPECT_EQ(buffer.right, separate.right);
}

TEST(Dither, InPlaceBuffersGiveTheSameOutput) {
  expectInPlaceMatchesSeparateBuffers<float>();
  expectInPlaceMatchesSeparateBuffers<double>();
}

}  // namespace
}  // namespace keldarro
