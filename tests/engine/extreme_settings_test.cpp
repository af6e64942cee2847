// Whatever a host stores in the parameters and whatever rate it runs at, the
// chain's state is finite after every call, and the sound comes back once the
// settings are sane again. Infinite gains may silence the output while they
// are set (an overflowed frame is written as 0 and its channel restarts
// clean), and a finite but enormous gain leaves the DC blocker with a charge
// that it sheds at its own slow pace; neither may leave a value behind that
// keeps the chain silent or not finite for good.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <string>

#include "engine/block_setup.h"
#include "engine/engine.h"
#include "tests/engine/engine_fixture.h"

namespace keldarro {
namespace {

using testing::makeEngine;
using testing::processed;
using testing::Stereo;
using testing::testSignal;

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

constexpr float kDefaults[kNumParameters] = {kDefaultCutoff,   kDefaultOver,  kDefaultUnder,
                                             kDefaultMeltdown, kDefaultDrive, kDefaultOutput};

// The rates a host can set, from the lowest to the highest it is allowed.
constexpr float kRates[] = {1000.0f, 22050.0f, 44100.0f, 96000.0f, 192000.0f, 1e6f, 1e7f};

// Every kind of value a parameter can hold (NaN only by a direct store into
// the engine's parameters).
constexpr float kValues[] = {0.0f,    1.0f,         FLT_MAX, -FLT_MAX, kInf,   -kInf,
                             FLT_MIN, FLT_TRUE_MIN, -0.0f,   -0.5f,    1e6f,   kNaN};

// The chain's state: everything but the glide pairs, which hold what the
// parameters derive to.
::testing::AssertionResult chainIsFinite(const EngineState& s) {
  const struct {
    const char* name;
    double value;
  } values[] = {{"point1L", s.point1L}, {"point1R", s.point1R}, {"point2L", s.point2L}, {"point2R", s.point2R},
                {"point3L", s.point3L}, {"point3R", s.point3R}, {"point4L", s.point4L}, {"point4R", s.point4R},
                {"accumL", s.accumL},   {"accumR", s.accumR},   {"phase", s.phase},     {"dcStateL", s.dcStateL},
                {"dcStateR", s.dcStateR}, {"cutoffStart", s.cutoffStart}, {"cutoffEnd", s.cutoffEnd}};
  for (const auto& v : values)
    if (!std::isfinite(v.value)) return ::testing::AssertionFailure() << v.name << " is " << v.value;
  for (int slot = 0; slot < kStageSlots; ++slot) {
    if (!std::isfinite(s.stageA[slot])) return ::testing::AssertionFailure() << "stageA[" << slot << "]";
    if (!std::isfinite(s.stageB[slot])) return ::testing::AssertionFailure() << "stageB[" << slot << "]";
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult glidesAreFinite(const EngineState& s) {
  const double pairs[] = {s.overStart,     s.overEnd,     s.underStart, s.underEnd,  s.meltdownStart,
                          s.meltdownEnd,   s.driveStart,  s.driveEnd,   s.outputStart, s.outputEnd};
  for (double v : pairs)
    if (!std::isfinite(v)) return ::testing::AssertionFailure() << "a glide pair holds " << v;
  return ::testing::AssertionSuccess();
}

template <typename Sample>
::testing::AssertionResult soundOf(const Stereo<Sample>& out) {
  double peakL = 0.0, peakR = 0.0;
  for (size_t i = 0; i < out.frames(); ++i) {
    if (!std::isfinite(out.left[i]) || !std::isfinite(out.right[i]))
      return ::testing::AssertionFailure() << "output frame " << i << " is not finite";
    peakL = std::fmax(peakL, std::fabs(static_cast<double>(out.left[i])));
    peakR = std::fmax(peakR, std::fabs(static_cast<double>(out.right[i])));
  }
  if (peakL < 1e-3 || peakR < 1e-3)
    return ::testing::AssertionFailure() << "the output peaks at " << peakL << " and " << peakR;
  return ::testing::AssertionSuccess();
}

// One engine through a setting at a rate: calls short enough for the glide
// cache and long enough to leap, then the defaults at 44100 Hz.
template <typename Sample>
void expectRecoveryFrom(const float (&setting)[kNumParameters], float rate) {
  auto e = makeEngine();
  processed(*e, testSignal<Sample>(256));
  for (int p = 0; p < kNumParameters; ++p) e->parameters().set(p, setting[p]);
  for (int frames : {64, 700, 0, 64}) {
    processed(*e, testSignal<Sample>(static_cast<size_t>(frames), static_cast<uint32_t>(frames)), rate);
    ASSERT_TRUE(chainIsFinite(e->state())) << "after a call of " << frames << " frames with the setting";
  }
  for (int p = 0; p < kNumParameters; ++p) e->parameters().set(p, kDefaults[p]);
  Stereo<Sample> out(0);
  // The glide pairs hold the setting for two calls more.
  for (int call = 0; call < 3; ++call) {
    out = processed(*e, testSignal<Sample>(512, 7 + static_cast<uint32_t>(call)));
    ASSERT_TRUE(chainIsFinite(e->state())) << "after sane call " << call;
  }
  EXPECT_TRUE(glidesAreFinite(e->state()));
  EXPECT_TRUE(soundOf(out)) << "once the settings are sane again";
}

template <typename Sample>
void expectRecoveryFromEverySetting() {
  for (float rate : kRates) {
    for (float value : kValues) {
      for (int p = -1; p < kNumParameters; ++p) {
        // One parameter at the value, or (p = -1) all of them.
        float setting[kNumParameters];
        for (int q = 0; q < kNumParameters; ++q) setting[q] = p < 0 || q == p ? value : kDefaults[q];
        SCOPED_TRACE(::testing::Message() << (sizeof(Sample) == 4 ? "32" : "64") << "-bit path at " << rate
                                          << " Hz, parameter " << (p < 0 ? std::string("(all)") : std::to_string(p)) << " at "
                                          << value);
        expectRecoveryFrom<Sample>(setting, rate);
        if (::testing::Test::HasFailure()) return;
      }
    }
  }
}

TEST(ExtremeSettings, TheChainStaysFiniteAndTheSoundReturnsAtEveryRate) {
  expectRecoveryFromEverySetting<float>();
  expectRecoveryFromEverySetting<double>();
}

// An infinite cutoff once met a rate so high that the rate law's 2 / p
// overflowed: inf / inf made the curve rate NaN, which took the resampler's
// phase for good, and the output stayed 0 whatever came after. The engine
// takes no rate beyond those a host may set; the law itself takes a NaN to
// its lower bound.
TEST(ExtremeSettings, AnInfiniteCutoffAtAnAbsurdRateSilencesNothingForGood) {
  for (float cutoff : {kInf, -kInf}) {
    for (float rate : {1.08e8f, 1e9f, FLT_MAX, kInf, 0.0f, -44100.0f, kNaN, 999.0f}) {
      SCOPED_TRACE(::testing::Message() << "cutoff " << cutoff << " at " << rate << " Hz");
      auto e = makeEngine();
      e->parameters().set(kParamCutoff, cutoff);
      processed(*e, testSignal<double>(256), rate);
      EXPECT_TRUE(chainIsFinite(e->state()));
      e->parameters().set(kParamCutoff, 0.5f);
      Stereo<double> out(0);
      for (int call = 0; call < 3; ++call) out = processed(*e, testSignal<double>(512));
      EXPECT_TRUE(chainIsFinite(e->state()));
      EXPECT_TRUE(soundOf(out));
    }
  }
}

// A rate the engine does not take leaves it at the last one it did take.
TEST(ExtremeSettings, ARateBeyondTheUsableOnesActsAsTheLastUsableOne) {
  for (float usable : {44100.0f, 1000.0f, 1e7f}) {
    for (float unusable : {1.0000001e7f, 1.08e8f, kInf, kNaN, 999.9f, 0.0f, -1e7f}) {
      SCOPED_TRACE(::testing::Message() << unusable << " Hz after " << usable << " Hz");
      auto given = makeEngine(), kept = makeEngine();
      processed(*given, testSignal<double>(100), usable);
      processed(*kept, testSignal<double>(100), usable);
      const auto a = processed(*given, testSignal<double>(300, 2), unusable);
      const auto b = processed(*kept, testSignal<double>(300, 2), usable);
      EXPECT_EQ(a.left, b.left);
      EXPECT_EQ(a.right, b.right);
    }
  }
  // Before any usable rate the engine runs at 44100 Hz.
  auto given = makeEngine(), kept = makeEngine();
  const auto a = processed(*given, testSignal<double>(300), kNaN);
  const auto b = processed(*kept, testSignal<double>(300), 44100.0f);
  EXPECT_EQ(a.left, b.left);
}

// The rate law's bounds catch what the law cannot give a number for.
TEST(ExtremeSettings, TheCurveRateIsWithinItsBoundsWhateverTheCutoff) {
  for (float rate : {1000.0f, 44100.0f, 1e7f, 1.08e8f, 1e9f, FLT_MAX}) {
    for (float cutoff : kValues) {
      const double c = curveRate(cutoff, rateScale(rate));
      EXPECT_TRUE(c >= kMinCurveRate && c <= kMaxCurveRate) << "cutoff " << cutoff << " at " << rate << " Hz: " << c;
    }
  }
  // NaN takes the lower bound, as a cutoff of 0 or below does.
  EXPECT_EQ(curveRate(kInf, rateScale(1.08e8f)), kMinCurveRate);
  EXPECT_EQ(curveRate(kNaN, 1.0), kMinCurveRate);
  EXPECT_EQ(curveRate(kInf, 1.0), kMaxCurveRate);
}

}  // namespace
}  // namespace keldarro
