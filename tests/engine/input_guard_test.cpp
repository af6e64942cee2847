// The input guard's frame form, lane by lane, and the guard pass's own frame
// step beside it: both must replace the very samples the plain chain
// replaces, with the same value.
#include "engine/input_guard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/guard_pass.h"
#include "engine/math_policies.h"

namespace keldarro {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(InputGuard, ReplacesSilenceAndBadSamplesLaneByLane) {
  const uint32_t stateL = 0x9E3779B9u, stateR = 16386u;
  const double replacementL = static_cast<double>(stateL) * kInputGuardScale;
  const double replacementR = static_cast<double>(stateR) * kInputGuardScale;
  const struct {
    double in;
    bool replaced;
  } cases[] = {
      {0.25, false},
      {-1e6, false},
      {kInputGuardBelow, false},  // the threshold itself is music
      {std::nextafter(kInputGuardBelow, 0.0), true},
      {-std::nextafter(kInputGuardBelow, 0.0), true},
      {static_cast<double>(kInputGuardBelowFloat), false},
      {static_cast<double>(0x1.c87d8ap-77f), true},  // the float just below
      {0.0, true},
      {-0.0, true},
      {4.9e-324, true},
      {kInf, true},
      {-kInf, true},
      {kNaN, true},
      {std::numeric_limits<double>::max(), false},
  };
  const GeneratorPair g = generatorPair(stateL, stateR);
  for (const auto& l : cases) {
    for (const auto& r : cases) {
      const StereoValue x = pairOf(l.in, r.in);
      const StereoValue guarded = guardInput(x, g);
      const double wantL = l.replaced ? replacementL : l.in, wantR = r.replaced ? replacementR : r.in;
      EXPECT_EQ(leftOf(guarded), wantL) << l.in << ", " << r.in;
      EXPECT_EQ(rightOf(guarded), wantR) << l.in << ", " << r.in;
      EXPECT_EQ(isMusic(x), !l.replaced && !r.replaced) << l.in << ", " << r.in;
      // The guard pass's step for a frame of a run with something to
      // replace, and that for a run known to hold no infinity.
      StereoValue inPass = x, inFinitePass = x;
      guardFrame<BaselineMath, Guard::kSomeInfinite>(inPass, lowReplacement(g.states));
      EXPECT_EQ(leftOf(inPass), wantL) << l.in << ", " << r.in;
      EXPECT_EQ(rightOf(inPass), wantR) << l.in << ", " << r.in;
      guardFrame<BaselineMath, Guard::kSome>(inFinitePass, lowReplacement(g.states));
      if (std::isfinite(l.in) && std::isfinite(r.in)) {
        EXPECT_EQ(leftOf(inFinitePass), wantL) << l.in << ", " << r.in;
        EXPECT_EQ(rightOf(inFinitePass), wantR) << l.in << ", " << r.in;
      }
    }
  }
}

// What silence becomes, as a number: the largest generator state gives a
// replacement of 5.068e-8 (about −146 dBFS), the smallest seed 1.93e-13.
TEST(InputGuard, SilenceBecomesAReplacementFarBelowHearing) {
  const StereoValue guarded = guardInput(both(0.0), generatorPair(4294967295u, 16386u));
  EXPECT_NEAR(leftOf(guarded), 5.0680614e-8, 1e-15);
  EXPECT_NEAR(rightOf(guarded), 1.933548e-13, 1e-19);
}

}  // namespace
}  // namespace keldarro
