// The curve resampler: when it takes a point, what the point is, the reach
// and the curve through the held points.
#include "engine/curve_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "engine/block_setup.h"
#include "engine/control_pass.h"
#include "tests/engine/engine_fixture.h"

namespace keldarro {
namespace {

using testing::makeEngine;
using testing::processed;
using testing::Stereo;
using testing::testSignal;

TEST(CurveResampler, FirstFrameOfANewEngineTakesAPoint) {
  auto e = makeEngine();
  processed(*e, Stereo<double>(1, 0.5));
  const EngineState& s = e->state();
  // One frame of a one-frame call uses the end value of the glide.
  EXPECT_EQ(s.phase, 0.0625);
  EXPECT_EQ(s.point1L, 0.0625 * 0.5);
  EXPECT_EQ(s.accumL, 0.0);
}

// After the first call the default cutoff holds the curve rate at 1/16, so
// the resampler takes a point in exactly every 16th frame.
TEST(CurveResampler, DefaultCutoffTakesAPointEvery16Frames) {
  auto e = makeEngine();
  processed(*e, Stereo<double>(64, 0.5));
  std::vector<int> takes;
  for (int frame = 0; frame < 200; ++frame) {
    processed(*e, Stereo<double>(1, 0.25 + frame * 0.001));
    if (e->state().accumL == 0.0) takes.push_back(frame);
  }
  ASSERT_GE(takes.size(), 10u);
  for (size_t i = 1; i < takes.size(); ++i) EXPECT_EQ(takes[i] - takes[i - 1], 16);
  EXPECT_EQ(chain_math::curveReach(0.0625), 1.0);
}

TEST(CurveResampler, CurveReachAtKnownRates) {
  EXPECT_EQ(chain_math::curveReach(1.0), 0.75);
  EXPECT_EQ(chain_math::curveReach(0.5), 0.99609375);
  EXPECT_EQ(chain_math::curveReach(0.13), 1.0);
}

// A glide's rate at frame j of an n-frame call, as the control pass forms it.
double glidedRate(double start, double end, int32_t n, int32_t j) {
  const double f = static_cast<double>(n - 1 - j) / n;
  return (1.0 - f) * end + f * start;
}

// Glides whose ends both pass saturatedThroughout take the reach 1.0 at
// every frame without a look: every rate of them must lie at or below
// kSaturatedRate, whatever the frame count, where the glide wobbles in its
// last bits most. Ends at the bound, one step past it, at the saturated
// rate itself (where steady glides do wobble above it, so the margin is
// needed), and ends that are no rates at all.
TEST(CurveResampler, GlidesWithinTheSaturatedBoundStayAtOrBelowSaturation) {
  const double bound = kSaturatedGlide;
  const double past = std::nextafter(bound, 1.0);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const struct {
    double start, end;
    bool taken;
  } cases[] = {
      {bound, bound, true},     {0.0625, bound, true},       {bound, 0.0625, true},
      {-0.0, bound, true},      {-bound, bound, true},       {std::nextafter(bound, 0.0), bound, true},
      {1e-300, 4.9e-324, true}, {past, past, false},         {0.0625, past, false},
      {past, 0.0625, false},    {kSaturatedRate, kSaturatedRate, false},
      {0.0625, inf, false},     {-inf, 0.0625, false},       {nan, 0.0625, false},
      {0.0625, nan, false},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(CurveReachCache<>::saturatedThroughout(c.start, c.end), c.taken) << c.start << " to " << c.end;
    if (!c.taken) continue;
    for (int32_t n = 1; n <= 700; ++n)
      for (int32_t j = 0; j < n; ++j)
        ASSERT_LE(glidedRate(c.start, c.end, n, j), kSaturatedRate) << c.start << " to " << c.end << ", " << n;
  }
  bool wobblesAbove = false;
  for (int32_t n = 1; n <= 700 && !wobblesAbove; ++n)
    for (int32_t j = 0; j < n; ++j) wobblesAbove |= glidedRate(kSaturatedRate, kSaturatedRate, n, j) > kSaturatedRate;
  EXPECT_TRUE(wobblesAbove) << "a steady saturated rate that never wobbles above it would need no margin";
}

// The control pass's curve parameters t = reach(c) · phase of a run against
// the phase recurrence and the reach frame by frame, for glides below,
// at, across and above saturation and steady rates that wobble around it:
// a run that takes the reach 1.0 throughout where some frame's reach is
// not 1.0 gives other t.
TEST(CurveResampler, ControlPassReachesMatchFrameByFrame) {
  const double bound = kSaturatedGlide;
  const double pairs[][2] = {{0.0625, 0.07}, {bound, bound},  {0.07, bound},
                             {bound, 0.3},   {0.3, 0.0625},   {kSaturatedRate, kSaturatedRate},
                             {0.3, 0.3},     {0.25, 0.9}};
  for (const auto& pair : pairs)
    for (const int32_t n : {16, 17, 64, 100, 128}) {
      EngineState state;
      Parameters params;
      SetupCache cache;
      const CallSetup block = setupBlock(state, params, 44100.0f, n, cache);
      state.cutoffStart = pair[0], state.cutoffEnd = pair[1];
      state.phase = 0.375;
      const PassConstants constants = passConstants(state, block);
      CurveReachCache<> reaches;
      SteadyGlides steady;
      ControlPass<BaselineMath, 128> pass(constants, state.phase, reaches, steady);
      auto run = std::make_unique<ControlRun<128>>();
      std::vector<double> quotients(static_cast<size_t>(n) + 2);
      pass.run(*run, static_cast<double>(n - 1), n, quotients.data(), GlidesKnown::kNothing);
      double phase = state.phase;
      for (int32_t j = 0; j < n; ++j) {
        const double c = glidedRate(pair[0], pair[1], n, j);
        ASSERT_EQ(run->cutoff()[j], c);
        phase += c;
        if (1.0 < phase) phase -= 1.0;
        const double reach = c <= kSaturatedRate ? 1.0 : chain_math::curveReach(c);
        ASSERT_EQ(run->t[j], reach * phase) << pair[0] << " to " << pair[1] << ", " << n << " frames, frame " << j;
      }
    }
}

// Meltdown 0 makes a point the rate-weighted sum since the last point;
// meltdown 1 makes it the sample of the frame that takes it.
TEST(CurveResampler, MeltdownBlendsBetweenSumAndCurrentSample) {
  for (float meltdown : {0.0f, 1.0f}) {
    auto e = makeEngine();
    e->parameters().set(kParamMeltdown, meltdown);
    processed(*e, Stereo<double>(64, 0.5));
    int takes = 0;
    for (int frame = 0; frame < 48; ++frame) {
      const double x = 0.25 + frame * 0.001;
      const double sumSoFar = e->state().accumL + 0.0625 * x;
      processed(*e, Stereo<double>(1, x));
      if (e->state().accumL != 0.0) continue;
      ++takes;
      EXPECT_EQ(e->state().point1L, meltdown == 0.0f ? sumSoFar : x);
    }
    EXPECT_EQ(takes, 3);
  }
  // 16 frames of a constant at rate 1/16 sum to the constant itself.
  auto e = makeEngine();
  processed(*e, Stereo<double>(64, 0.5));
  processed(*e, Stereo<double>(32, 0.375));
  EXPECT_EQ(e->state().point1L, 0.375);
}

// The weights of curve parameter t = reach × phase, as the control pass forms them.
CurveWeights curveWeights(double reach, double phase) {
  const double t = reach * phase;
  const double q = 1.0 - t;
  return {both(t), both(q), both(math::square(q)), both(math::cube(q)), both(math::cube(t))};
}

// The chain state of held points given newest first, left lane; the right
// lane holds their negatives.
ChainState withPoints(double p1, double p2, double p3, double p4) {
  EngineState e{};
  e.point1L = p1, e.point2L = p2, e.point3L = p3, e.point4L = p4;
  e.point1R = -p1, e.point2R = -p2, e.point3R = -p3, e.point4R = -p4;
  return loadChain(e);
}

TEST(CurveResampler, BezierRunsFromOldestToNewestPoint) {
  ChainState s = withPoints(4.0, 3.0, 2.0, 1.0);
  EXPECT_EQ(leftOf(bezier(s, curveWeights(1.0, 0.0))), 1.0);
  EXPECT_EQ(rightOf(bezier(s, curveWeights(1.0, 1.0))), -4.0);
  // Evenly spaced control points give a straight line.
  EXPECT_NEAR(leftOf(bezier(s, curveWeights(1.0, 0.5))), 2.5, 1e-15);
  s = withPoints(0.3, 0.3, 0.3, 0.3);
  EXPECT_NEAR(rightOf(bezier(s, curveWeights(0.9, 0.37))), -0.3, 1e-16);
}

}  // namespace
}  // namespace keldarro
