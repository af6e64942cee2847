/*
 * Tests the end of the chain from single functions up to whole engines. The first tests take the
 * xorshift generator, its seeding, the float exponent that scales the dither, and the noise
 * itself. The later ones run the 32-bit and 64-bit calls, comparing two engines built alike, or
 * one engine with generators stepped here beside it, so they rest on equal starting states and
 * equal frame counts.
 */
#include "output_stage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine_fixture.h"

namespace keldarro {
namespace {

using testing::drawsOf;
using testing::makeEngine;
using testing::processed;
using testing::Stereo;
using testing::testSignal;

// From 1, the left shift by 13 gives 8193, the right shift adds nothing, and the left shift by 5
// gives 8193 ^ 262176 = 270369. Zero would map to itself for good, so the loop checks that
// stepping does not reach it.
TEST(Generator, XorshiftStep) {
  EXPECT_EQ(xorshiftStep(1u), 270369u);
  uint32_t s = 0x80000001u;
  for (int i = 0; i < 100000; ++i) ASSERT_NE(s = xorshiftStep(s), 0u);
}

TEST(Generator, SeedingDiscardsZeroAndWrapsTheProduct) {
  struct Case {
    std::initializer_list<int> draws;
    uint32_t left, right;
  };
  // Each seed is its draw times 4294967295 modulo 2^32, that is 2^32 minus the draw: 41 gives
  // 4294967255. A draw of 0 is passed over, so in the second row 1 seeds the left and 2 the right.
  const Case cases[] = {
      {{41, 18467}, 4294967255u, 4294948829u},
      {{0, 1, 0, 0, 2}, 4294967295u, 4294967294u},
      {{2147483647, 1}, 2147483649u, 4294967295u},
  };
  for (const Case& c : cases) {
    Engine e(drawsOf(c.draws));
    EXPECT_EQ(e.state().ditherSeedL, c.left);
    EXPECT_EQ(e.state().ditherSeedR, c.right);
  }
}

TEST(Dither, ExponentIsTakenAfterRoundingToFloat) {
  EXPECT_EQ(floatExponent(0.0), 0);
  EXPECT_EQ(floatExponent(0.75), 0);
  EXPECT_EQ(floatExponent(-0.5), 0);
  // This double rounds to 1.0f, whose exponent is 1, though its own is 0.
  EXPECT_EQ(floatExponent(std::nextafter(1.0, 0.0)), 1);
  EXPECT_EQ(floatExponent(1.0), 1);
  EXPECT_EQ(floatExponent(std::numeric_limits<double>::infinity()), 0);
}

// The noise spans about ±0.91 of a float ulp at the value's exponent, and
// silence leaves the 32-bit path as noise of the size of a value near 1.
TEST(Dither, NoiseStaysBelowOneFloatUlp) {
  uint32_t generator = 4294967255u;
  for (double z : {0.0, 0.75, -0.6, 0.001, 3.0}) {
    const double ulp = z == 0.0 ? std::ldexp(1.0, -24) : std::ldexp(1.0, floatExponent(z) - 24);
    for (int i = 0; i < 1000; ++i) {
      const double noise = dither(z, generator) - z;
      ASSERT_LE(std::fabs(noise), 0.92 * ulp) << z;
    }
  }
  EXPECT_NE(dither(0.0, generator), 0.0);
}

// The 64-bit path stores the chain's values without noise; the 32-bit path
// of an identical engine differs from them by the noise and the rounding only.
TEST(OutputStage, SixtyFourBitPathAddsNoNoise) {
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
    const double ulp = std::ldexp(1.0, floatExponent(z) - 24);
    // Noise of up to 0.92 ulp and half an ulp of rounding make 1.42.
    EXPECT_LE(std::fabs(out32.left[i] - z), 1.5 * ulp) << i;
    if (static_cast<double>(static_cast<float>(z)) != z) ++beyondFloatPrecision;
  }
  EXPECT_GT(beyondFloatPrecision, 2000);
}

// The 64-bit path must step the generators too, though it adds no noise, and a call of 0 frames
// must leave them as they were.
TEST(OutputStage, EachPathStepsEachGeneratorOncePerFrameAcrossSwitches) {
  auto e = makeEngine();
  uint32_t left = e->state().ditherSeedL, right = e->state().ditherSeedR;
  const int calls[][2] = {{32, 100}, {64, 7}, {32, 0}, {64, 1}, {32, 513}, {64, 64}};
  for (const auto& call : calls) {
    if (call[0] == 32)
      processed(*e, testSignal<float>(call[1]));
    else
      processed(*e, testSignal<double>(call[1]));
    for (int i = 0; i < call[1]; ++i) {
      left = xorshiftStep(left);
      right = xorshiftStep(right);
    }
    EXPECT_EQ(e->state().ditherSeedL, left);
    EXPECT_EQ(e->state().ditherSeedR, right);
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
  // The discarded branch must not be compiled, as the type of io fits only one of the two calls.
  if constexpr (sizeof(Sample) == 4)
    b->processReplacing(io, io, 1000, 44100.0f);
  else
    b->processDoubleReplacing(io, io, 1000, 44100.0f);
  EXPECT_EQ(buffer.left, separate.left);
  EXPECT_EQ(buffer.right, separate.right);
}

TEST(OutputStage, InPlaceBuffersGiveTheSameOutput) {
  expectInPlaceMatchesSeparateBuffers<float>();
  expectInPlaceMatchesSeparateBuffers<double>();
}

}  // namespace
}  // namespace keldarro
