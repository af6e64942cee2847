// The curve resampler: when it takes a point, what the point is, the reach
// and the curve through the held points.
#include "engine/curve_resampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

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
