// The DC blocker's frame form and its run form (the filter pass's step,
// with the flush applied or left out and noted).
#include "engine/dc_blocker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>

namespace keldarro {
namespace {

PassConstants blockerAt(double k) {
  PassConstants b{};
  b.dcWeight = both(k);
  b.dcKeep = both(1.0 - k);
  return b;
}

bool sameBits(StereoValue a, StereoValue b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(DcBlocker, DecaysByOneMinusKPerFrame) {
  const PassConstants b = blockerAt(0.00069);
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

// Frame after frame on the same mixes, the run form with the flush applied
// gives the frame form's bits; with the flush left out it gives them too
// wherever the smallest state it noted is at or above the threshold, and
// where the state did fall below, it notes so.
TEST(DcBlocker, RunFormGivesTheFrameFormsValues) {
  const struct {
    const char* name;
    double start;
    std::function<StereoValue(int)> mix;
    bool fallsBelow;
  } cases[] = {
      {"a constant", 0.1, [](int) { return pairOf(0.75, -0.25); }, false},
      {"alternating", 0.1, [](int i) { return both(i % 2 ? 0.5 : -0.5); }, false},
      {"music-like", 0.2,
       [](int i) { return pairOf(std::sin(0.01 * i) + 0.3, std::cos(0.037 * i) - 0.2); }, false},
      {"silence after a tiny state", 1e-30, [](int) { return both(0.0); }, true},
      {"silence from zero", 0.0, [](int) { return both(0.0); }, true},  // zeros count as below
  };
  const PassConstants b = blockerAt(0.00069 / 4.0);
  for (const auto& c : cases) {
    StereoValue frameState = both(c.start), applied = both(c.start), noted = both(c.start);
    StereoValue smallestApplied = both(std::numeric_limits<double>::infinity()), smallestNoted = smallestApplied;
    bool notedSame = true;
    for (int i = 0; i < 200000; ++i) {
      const StereoValue mix = c.mix(i);
      const StereoValue want = dcBlock(frameState, mix, b);
      ASSERT_TRUE(sameBits(dcBlockNoted<Flush::kApplied>(applied, mix, b, smallestApplied), want))
          << c.name << " frame " << i;
      notedSame = notedSame && sameBits(dcBlockNoted<Flush::kNoted>(noted, mix, b, smallestNoted), want);
    }
    const bool notedBelow = !allLanes({_mm_cmpge_pd(smallestNoted.v, both(kFlushBelow).v)});
    EXPECT_EQ(notedBelow, c.fallsBelow) << c.name;
    if (!notedBelow) {
      EXPECT_TRUE(notedSame) << c.name;
    }
  }
}

}  // namespace
}  // namespace keldarro
