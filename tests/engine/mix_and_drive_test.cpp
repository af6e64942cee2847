#include "engine/mix_and_drive.h"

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

// The mix is linear in the two levels: over 1 + under 1 restores the input
// whatever the curve, and over 1 + under 0 is the residue alone.
TEST(MixAndDrive, OverAndUnderMixCurveAndResidue) {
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

}  // namespace
}  // namespace keldarro
