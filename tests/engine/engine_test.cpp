// Behaviour of the whole engine on hostile input: non-finite samples,
// overflow, true silence, and sample rates at or below twice the stage corner.
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/engine/engine_fixture.h"

namespace keldarro {
namespace {

using testing::makeEngine;
using testing::processed;
using testing::Stereo;
using testing::testSignal;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool stateIsFinite(const EngineState& s) {
  const double values[] = {s.point1L, s.point1R, s.point2L, s.point2R, s.point3L, s.point3R,
                           s.point4L, s.point4R, s.accumL,  s.accumR,  s.phase,   s.dcStateL,
                           s.dcStateR};
  for (double v : values)
    if (!std::isfinite(v)) return false;
  for (int i = 0; i < kStageSlots; ++i)
    if (!std::isfinite(s.stageA[i]) || !std::isfinite(s.stageB[i])) return false;
  return true;
}

template <typename Sample>
void expectNonFiniteSampleActsAsSilence(double bad) {
  auto clean = testSignal<Sample>(3000);
  auto dirty = clean;
  clean.left[1000] = 0;
  clean.right[2000] = 0;
  dirty.left[1000] = static_cast<Sample>(bad);
  dirty.right[2000] = static_cast<Sample>(bad);
  auto a = makeEngine();
  auto b = makeEngine();
  const auto expected = processed(*a, clean);
  const auto got = processed(*b, dirty);
  EXPECT_EQ(got.left, expected.left);
  EXPECT_EQ(got.right, expected.right);
  EXPECT_TRUE(stateIsFinite(b->state()));
}

TEST(HostileInput, NonFiniteSampleIsTakenAsSilence) {
  for (double bad : {kNaN, kInf, -kInf}) {
    expectNonFiniteSampleActsAsSilence<float>(bad);
    expectNonFiniteSampleActsAsSilence<double>(bad);
  }
}

// Huge finite input overflows the resampler; the channel is cleared, gives 0
// for that frame, and sounds normally once the input is sane again.
TEST(HostileInput, OverflowClearsTheChannelAndRecovers) {
  auto e = makeEngine();
  e->parameters().set(kParamMeltdown, 1.0f);
  Stereo<double> huge(64, 1e308);
  huge.right.assign(64, 0.1);
  const auto out = processed(*e, huge);
  for (size_t i = 0; i < out.frames(); ++i) {
    EXPECT_TRUE(std::isfinite(out.left[i]));
    EXPECT_TRUE(std::isfinite(out.right[i]));
  }
  const auto after = processed(*e, testSignal<double>(4096));
  double peak = 0.0;
  for (size_t i = 0; i < after.frames(); ++i) {
    ASSERT_TRUE(std::isfinite(after.left[i])) << i;
    peak = std::fmax(peak, std::fabs(after.left[i]));
  }
  EXPECT_GT(peak, 0.01);
  EXPECT_TRUE(stateIsFinite(e->state()));
}

TEST(HostileInput, InfiniteGainsNeverReachTheOutput) {
  auto e = makeEngine();
  e->parameters().set(kParamOutput, std::numeric_limits<float>::infinity());
  e->parameters().set(kParamDrive, 3e38f);
  for (int call = 0; call < 4; ++call) {
    const auto out = processed(*e, testSignal<float>(256));
    for (size_t i = 0; i < out.frames(); ++i) ASSERT_TRUE(std::isfinite(out.left[i]));
  }
  EXPECT_TRUE(stateIsFinite(e->state()));
}

// A mix of exactly zero (no over, no under, or no drive) must settle to true
// zeros, not to a ringing of subnormal numbers in the stages.
TEST(Silence, ZeroMixSettlesWithoutSubnormals) {
  const struct {
    float over, under, drive;
  } cases[] = {{0.0f, 0.0f, 0.1f}, {1.0f, 1.0f, 0.0f}};
  for (const auto& c : cases) {
    auto e = makeEngine();
    processed(*e, testSignal<double>(512));
    e->parameters().set(kParamOver, c.over);
    e->parameters().set(kParamUnder, c.under);
    e->parameters().set(kParamDrive, c.drive);
    Stereo<double> out(0);
    for (int call = 0; call < 400; ++call) {
      out = processed(*e, testSignal<double>(512));
      for (size_t i = 0; i < out.frames(); ++i) {
        ASSERT_NE(std::fpclassify(out.left[i]), FP_SUBNORMAL);
        ASSERT_NE(std::fpclassify(out.right[i]), FP_SUBNORMAL);
      }
      for (int slot = kStageInL1; slot < kStageSlots; ++slot) {
        ASSERT_NE(std::fpclassify(e->state().stageA[slot]), FP_SUBNORMAL);
        ASSERT_NE(std::fpclassify(e->state().stageB[slot]), FP_SUBNORMAL);
      }
    }
    EXPECT_EQ(out.left.back(), 0.0);
    EXPECT_EQ(out.right.back(), 0.0);
  }
}

// At 31 kHz and below the stages fall back to a corner at 45 % of the rate:
// full-scale input stays bounded instead of blowing up.
TEST(LowSampleRates, FullScaleInputStaysBounded) {
  for (float rate : {8000.0f, 16000.0f, 22050.0f, 31000.0f}) {
    auto e = makeEngine();
    e->parameters().set(kParamDrive, 0.5f);
    e->parameters().set(kParamOver, 1.0f);
    double peak = 0.0;
    for (int call = 0; call < 50; ++call) {
      const auto out = processed(*e, testSignal<double>(1024, call + 1), rate);
      for (size_t i = 0; i < out.frames(); ++i) peak = std::fmax(peak, std::fabs(out.left[i]));
    }
    EXPECT_LT(peak, 2.0) << rate;
    EXPECT_GT(peak, 0.1) << rate;
  }
}

}  // namespace
}  // namespace keldarro
