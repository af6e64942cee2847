#include "engine/signal_chain.h"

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

TEST(SignalChain, FirstFrameOfANewEngineTakesAPoint) {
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
TEST(SignalChain, DefaultCutoffTakesAPointEvery16Frames) {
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

TEST(SignalChain, CurveReachAtKnownRates) {
  EXPECT_EQ(chain_math::curveReach(1.0), 0.75);
  EXPECT_EQ(chain_math::curveReach(0.5), 0.99609375);
  EXPECT_EQ(chain_math::curveReach(0.13), 1.0);
}

// Meltdown 0 makes a point the rate-weighted sum since the last point;
// meltdown 1 makes it the sample of the frame that takes it.
TEST(SignalChain, MeltdownBlendsBetweenSumAndCurrentSample) {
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

TEST(SignalChain, BezierRunsFromOldestToNewestPoint) {
  ChainState s = withPoints(4.0, 3.0, 2.0, 1.0);
  EXPECT_EQ(leftOf(bezier(s, curveWeights(1.0, 0.0))), 1.0);
  EXPECT_EQ(rightOf(bezier(s, curveWeights(1.0, 1.0))), -4.0);
  // Evenly spaced control points give a straight line.
  EXPECT_NEAR(leftOf(bezier(s, curveWeights(1.0, 0.5))), 2.5, 1e-15);
  s = withPoints(0.3, 0.3, 0.3, 0.3);
  EXPECT_NEAR(rightOf(bezier(s, curveWeights(0.9, 0.37))), -0.3, 1e-16);
}

// The mix is linear in the two levels: over 1 + under 1 restores the input
// whatever the curve, and over 1 + under 0 is the residue alone.
TEST(SignalChain, OverAndUnderMixCurveAndResidue) {
  const auto input = testSignal<double>(4096);
  auto run = [&](float over, float under, float cutoff) {
    auto e = makeEngine();
    e->parameters().set(kParamOver, over);
    e->parameters().set(kParamUnder, under);
    e->parameters().set(kParamCutoff, cutoff);
    e->parameters().set(kParamDrive, 0.02f);  // small levels keep the clipper linear
    processed(*e, Stereo<double>(1));         // completes the glide to these levels
    return processed(*e, input);
  };
  const auto whole = run(1.0f, 1.0f, 0.3f);
  const auto wholeOtherCurve = run(1.0f, 1.0f, 0.8f);
  const auto curve = run(0.0f, 1.0f, 0.3f);
  const auto curveOther = run(0.0f, 1.0f, 0.8f);
  const auto residue = run(1.0f, 0.0f, 0.3f);
  double curveDifference = 0.0;
  for (size_t i = 0; i < input.frames(); ++i) {
    ASSERT_NEAR(whole.left[i], wholeOtherCurve.left[i], 1e-13) << i;
    ASSERT_NEAR(residue.left[i], whole.left[i] - curve.left[i], 1e-13) << i;
    curveDifference = std::fmax(curveDifference, std::fabs(curve.left[i] - curveOther.left[i]));
  }
  EXPECT_GT(curveDifference, 1e-5);
}

TEST(SignalChain, DcBlockerDecaysByOneMinusKPerFrame) {
  PassConstants b{};
  b.dcWeight = both(0.00069);
  b.dcKeep = both(1.0 - 0.00069);
  StereoValue state = both(0.0), out = both(0.0);
  for (int i = 0; i < 1449; ++i) out = dcBlock(state, pairOf(1.0, -1.0), b);
  EXPECT_NEAR(leftOf(out), std::exp(-1.0), 1e-3);
  EXPECT_NEAR(rightOf(out), -std::exp(-1.0), 1e-3);
  // A state below the flush threshold is dropped before use.
  state = pairOf(1e-38, 0.5);
  out = dcBlock(state, both(0.0), b);
  EXPECT_EQ(leftOf(out), 0.0);
  EXPECT_EQ(leftOf(state), 0.0);
  EXPECT_EQ(rightOf(state), 0.5 * (1.0 - 0.00069));
}

TEST(SignalChain, SoftClipperBoundsAndShape) {
  const struct {
    double in, out;
  } cases[] = {
      {3.0, 1.0 - 0.1768},
      {-7.0, -(1.0 - 0.1768)},
      {0.5, 0.5 - 0.5 * 0.5 * 0.5 * 0.5 * 0.5 * 0.1768},
      {0.0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(leftOf(softClip(pairOf(c.in, -c.in))), c.out);
    EXPECT_EQ(rightOf(softClip(pairOf(c.in, -c.in))), -c.out);
  }
  EXPECT_TRUE(std::isnan(leftOf(softClip(both(std::nan(""))))));
}

// Stage A's history keeps its output before clipping; stage B's input history
// holds the clipped value.
TEST(SignalChain, StageAKeepsUnclippedValueStageBSeesClipped) {
  auto e = makeEngine();
  e->parameters().set(kParamDrive, 1.0f);  // gain 10000
  e->parameters().set(kParamOver, 1.0f);
  processed(*e, testSignal<double>(256));
  const EngineState& s = e->state();
  const double heldA = s.stageA[kStageOutL1];
  ASSERT_GT(std::fabs(heldA), 1.0);
  EXPECT_EQ(s.stageB[kStageInL1], leftOf(softClip(both(heldA))));
  EXPECT_LE(std::fabs(s.stageB[kStageInL1]), 0.8232);
}

}  // namespace
}  // namespace keldarro
