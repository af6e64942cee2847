#include "engine/block_setup.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/chain_math.h"

#include "tests/engine/engine_fixture.h"

namespace keldarro {
namespace {

using testing::makeEngine;
using testing::processed;
using testing::Stereo;

TEST(BlockSetup, FirstCallGlidesFromConstructionValuesToDefaults) {
  auto e = makeEngine();
  processed(*e, Stereo<double>(8));
  const EngineState& s = e->state();
  EXPECT_EQ(s.cutoffStart, 0.5);
  EXPECT_EQ(s.cutoffEnd, 0.0625);
  EXPECT_EQ(s.driveStart, 0.1);
  EXPECT_EQ(s.driveEnd, 1.000000059604646);
  EXPECT_EQ(s.overStart, 0.0);
  EXPECT_EQ(s.overEnd, 0.0);
  EXPECT_EQ(s.underStart, 1.0);
  EXPECT_EQ(s.underEnd, 1.0);
  EXPECT_EQ(s.meltdownStart, 0.0);
  EXPECT_EQ(s.meltdownEnd, 0.0);
  EXPECT_EQ(s.outputStart, 1.0);
  EXPECT_EQ(s.outputEnd, 1.0);
}

struct RateCase {
  float cutoff;
  float sampleRate;
  double expected;
  double tolerance;
};

class CurveRateLaw : public ::testing::TestWithParam<RateCase> {};

TEST_P(CurveRateLaw, FollowsTheLawWithinItsBounds) {
  const RateCase c = GetParam();
  EXPECT_NEAR(curveRate(c.cutoff, rateScale(c.sampleRate)), c.expected, c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, CurveRateLaw,
    ::testing::Values(RateCase{1.0f, 44100.0f, 0.5, 0.0},
                      RateCase{0.5f, 44100.0f, 0.0625, 0.0},
                      RateCase{1.0f, 48000.0f, 0.4791225713, 1e-10},
                      RateCase{1.0f, 96000.0f, 0.3274494247, 1e-10},
                      // about 1.114 before the upper bound
                      RateCase{1.0f, 8000.0f, 1.0, 0.0},
                      RateCase{0.0f, 44100.0f, 0.0001, 0.0},
                      RateCase{0.01f, 96000.0f, 0.0001, 0.0},
                      RateCase{-3.0f, 44100.0f, 0.0001, 0.0},
                      RateCase{25.0f, 44100.0f, 1.0, 0.0}));

TEST(BlockSetup, DriveLawGivesTheFourthPowerOfTenTimesDrive) {
  EXPECT_EQ(driveGain(0.1f), 1.000000059604646);
  EXPECT_EQ(driveGain(1.0f), 10000.0);
  EXPECT_EQ(driveGain(0.0f), 0.0);
}

TEST(BlockSetup, StageDesignAt44100) {
  auto e = makeEngine();
  processed(*e, Stereo<double>(1));
  const double* a = e->state().stageA;
  EXPECT_NEAR(a[kStageFrequency], 0.3514739229, 1e-10);
  EXPECT_EQ(a[kStageQ], 0.935);
  EXPECT_NEAR(a[kStageA0], 0.5578975397, 1e-10);
  EXPECT_NEAR(a[kStageA1], 1.115795079, 1e-9);
  EXPECT_EQ(a[kStageA2], a[kStageA0]);
  EXPECT_NEAR(a[kStageB1], 0.8326952551, 1e-10);
  EXPECT_NEAR(a[kStageB2], 0.3988949038, 1e-10);
  for (int slot = kStageFrequency; slot <= kStageB2; ++slot) EXPECT_EQ(e->state().stageB[slot], a[slot]);
}

class StageDesignByRate : public ::testing::TestWithParam<float> {};

// Every rate, including those where 15.5 kHz is at or beyond Nyquist, gets a
// stable lowpass with unity gain at DC.
TEST_P(StageDesignByRate, IsAStableUnityGainLowpass) {
  const float rate = GetParam();
  auto e = makeEngine();
  processed(*e, Stereo<double>(1), rate);
  const double* a = e->state().stageA;
  const double b1 = a[kStageB1], b2 = a[kStageB2];
  EXPECT_NEAR(a[kStageA0] + a[kStageA1] + a[kStageA2], 1.0 + b1 + b2, 1e-12);
  EXPECT_LT(std::fabs(b2), 1.0);
  EXPECT_LT(std::fabs(b1), 1.0 + b2);
  if (15500.0 / rate >= 0.5)
    EXPECT_EQ(a[kStageFrequency], 0.45);
  else
    EXPECT_EQ(a[kStageFrequency], 15500.0 / static_cast<double>(rate));
}

INSTANTIATE_TEST_SUITE_P(Rates, StageDesignByRate,
                         ::testing::Values(8000.0f, 16000.0f, 22050.0f, 31000.0f, 31001.0f,
                                           44100.0f, 48000.0f, 96000.0f, 192000.0f));

// The DC blocker's weight after the setup: 0.00069 at 44100 Hz, and that
// times 44100 / rate elsewhere, each the double nearest (to within the
// rounding of the division by the rate scale), so that the blocker's corner
// stays near 4.8 Hz.
TEST(BlockSetup, DcWeightAfterTheSetupScalesInverselyWithTheRate) {
  const struct {
    float rate;
    double weight, keep;
  } cases[] = {
      {44100.0f, 0x1.69c23b7952d23p-11, 0x1.ffa58f7121ab5p-1},  // 0.00069
      {48000.0f, 0x1.4c5da6a444178p-11, 0x1.fface89656efp-1},   // 0.0006339375
      {96000.0f, 0x1.4c5da6a444178p-12, 0x1.ffd6744b2b778p-1},  // 0.00031696875
  };
  for (const auto& c : cases) {
    EngineState state;
    Parameters params;
    SetupCache cache;
    const CallSetup block = setupBlock(state, params, c.rate, 64, cache);
    EXPECT_EQ(block.dcWeight, c.weight) << c.rate;
    EXPECT_EQ(block.dcKeep, c.keep) << c.rate;
    EXPECT_NEAR(block.dcWeight, 0.00069 * 44100.0 / c.rate, 1e-18) << c.rate;
  }
}

// The setup cache keeps the rate law's divisor with the sample rate's
// values: its curve rate must be that of the law worked out afresh, bit for
// bit, whatever the order of rates and cutoffs it sees (a divisor left over
// from the rate before would give another rate), including the edges where
// the law gives NaN or is bounded.
// The cache multiplies where a divisor is a power of two (44.1 kHz and its
// multiples by powers of two); the law afresh always divides.
TEST(BlockSetup, CachedCurveRateIsTheLawsBitForBit) {
  const float rates[] = {44100.0f, 48000.0f, 96000.0f, 1000.0f,   1e7f,     22050.5f,
                         22050.0f, 88200.0f, 176400.0f, 11025.0f, 44100.0f, 48000.0f};
  std::vector<float> cutoffs = {0.0f, 0.3f, 0.9f, 1.0f, 0.9f, INFINITY, NAN, 0.5f, -0.0f, 1e-30f, 3e30f};
  for (int i = 1; i <= 997; ++i) cutoffs.push_back(static_cast<float>(i) / 997.0f);
  SetupCache cache;
  for (int round = 0; round < 2; ++round)
    for (float rate : rates)
      for (float cutoff : cutoffs) {
        const double cached = cache.curveRate(cutoff, rate), fresh = curveRate(cutoff, rateScale(rate));
        ASSERT_EQ(std::memcmp(&cached, &fresh, sizeof cached), 0) << "rate " << rate << ", cutoff " << cutoff;
      }
}

// A power of two's reciprocal stands in for it only where the product rounds
// as the quotient would for every dividend: quotients that overflow, that
// fall subnormal or to zero, infinities, NaNs and zeros of either sign.
// Other divisors, and powers of two whose reciprocal is not normal, divide.
TEST(BlockSetup, DividingByAPowerOfTwoIsMultiplyingByItsReciprocal) {
  const double min = std::numeric_limits<double>::min(), max = std::numeric_limits<double>::max();
  const double divisors[] = {1.0, 2.0, 0.5, 4.0, 0x1p-1021, 0x1p1021, 0x1p1022, 0x1p1023, 0x1p-1022, 0x1p-1024,
                             3.0, 1.08843537414966, 1.0000000000000002, 0.9999999999999999};
  const double dividends[] = {1.0,  -1.0,  0.0,  -0.0,   3.0,     1.0 / 3.0,   max,      -max,     min,
                              -min, 0x1p-1074, 0x1.8p-1073, 0x1.fffffffffffffp-1022, INFINITY, -INFINITY, NAN,
                              0.0625, 1e300, 1e-300, 0.29, 0.7290000000000001};
  for (double d : divisors) {
    const Divisor divisor = divisorOf(d);
    int exponent;
    const bool powerOfTwo = std::frexp(d, &exponent) == 0.5;
    const bool normalReciprocal = std::isnormal(1.0 / d);
    EXPECT_EQ(divisor.value, d);
    EXPECT_EQ(divisor.reciprocal, powerOfTwo && normalReciprocal ? 1.0 / d : 0.0) << d;
    for (double x : dividends) {
      const double got = dividedBy(x, divisor), quotient = x / d;
      EXPECT_EQ(std::memcmp(&got, &quotient, sizeof got), 0) << x << " / " << d;
    }
  }
}

// The rate law cubes the float cutoff in two multiplications (cubeOfFloat)
// where the general cube takes many more: the bits must be those of the
// correctly rounded cube all the same. Every exponent of float, subnormals
// included, with significands spread over each binade; the significands
// whose exact cube lies on a midpoint between two doubles (odd ones of 18
// bits, whose cubes have 54), where the rounding goes to even; and the
// specials.
TEST(BlockSetup, CubeOfAFloatIsTheCorrectlyRoundedCube) {
  auto same = [](float x) {
    const double two = cubeOfFloat(x), general = chain_math::cube(static_cast<double>(x));
    return std::memcmp(&two, &general, sizeof two) == 0;
  };
  int failures = 0;
  auto check = [&](float x) {
    if (!same(x) && ++failures <= 10) ADD_FAILURE() << "x = " << std::hexfloat << x;
  };
  uint32_t lcg = 12345;
  for (uint32_t exponent = 0; exponent < 255; ++exponent)
    for (int i = 0; i < 2048; ++i) {
      lcg = lcg * 1664525u + 1013904223u;
      const uint32_t significand = i < 2 ? (i == 0 ? 0u : 0x7fffffu) : lcg >> 9;
      for (uint32_t sign : {0u, 0x80000000u}) check(__builtin_bit_cast(float, sign | exponent << 23 | significand));
    }
  for (uint32_t m = 208065; m < (1u << 18); m += 2)
    for (int e : {-140, -70, -18, 0, 20, 90})
      check(std::ldexp(static_cast<float>(m), e));
  for (float x : {0.0f, -0.0f, INFINITY, -INFINITY, FLT_MAX, -FLT_MAX, FLT_MIN, FLT_TRUE_MIN, 1.0f, 0.5f})
    check(x);
  EXPECT_EQ(failures, 0);
  EXPECT_TRUE(std::isnan(cubeOfFloat(NAN)));
}

// An empty or negative call still runs the setup: every pair moves on, and no
// sample is read, written or processed.
TEST(BlockSetup, CallWithoutFramesStillMovesEveryGlidePair) {
  for (int32_t frames : {0, -1, -4096}) {
    auto e = makeEngine();
    e->parameters().set(kParamDrive, 0.5f);
    e->parameters().set(kParamOutput, 0.25f);
    float inL = 0.7f, inR = 0.7f, outL = 123.0f, outR = 456.0f;
    const float* ins[2] = {&inL, &inR};
    float* outs[2] = {&outL, &outR};
    e->processReplacing(ins, outs, frames, 44100.0f);
    e->processReplacing(ins, outs, frames, 44100.0f);
    const EngineState& s = e->state();
    EXPECT_EQ(s.cutoffStart, 0.0625);
    EXPECT_EQ(s.driveStart, 625.0);
    EXPECT_EQ(s.driveEnd, 625.0);
    EXPECT_EQ(s.outputStart, 0.25);
    EXPECT_EQ(outL, 123.0f);
    EXPECT_EQ(outR, 456.0f);
    EXPECT_EQ(s.phase, 1.0);
    EXPECT_EQ(s.generatorL, 4294967255u);
  }
}

}  // namespace
}  // namespace keldarro
