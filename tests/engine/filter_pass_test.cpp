// The filter pass's fast form leaves the flushes out of its recursions and
// reports whether any value a flush looks at fell below the threshold; a run
// it reports goes again in the flushing form. A value it fails to note would
// let a flush be skipped, so each frame of a run, in every part of the
// pass's loop, is made the one small value in turn.
#include "engine/filter_pass.h"

#include <gtest/gtest.h>

#include <vector>

namespace keldarro {
namespace {

// Stage coefficients that make stage A's output the sum
// v[j] + 2·v[j − 1] + v[j − 2] of its inputs (a0 = 1, no feedback), and a
// blocker that only subtracts its state 0.5: the inputs' pattern 1, −1, 1 at
// frames f − 2 to f gives exactly 0 at frame f and values of 2 or more
// around it, and the clipped values then keep every stage B output at 0.8
// or more.
struct Fixture {
  static constexpr int32_t kLongestRun = 40;
  StageCoefficients stages{both(1.0), both(0.0), both(0.0)};
  PassConstants constants{both(0.0), both(1.0), stages, 0.0, nullptr};

  // Whether the fast form reports a flush for a run of `count` frames whose
  // stage A output is 0 at frame `zeroAt` (none where it is negative).
  bool reportsFlush(int32_t count, int32_t zeroAt) {
    // The blocked values of the two frames before the run, then the run's.
    std::vector<double> blocked(static_cast<size_t>(count) + 2, 1.0);
    if (zeroAt >= 0) blocked[static_cast<size_t>(zeroAt) + 1] = -1.0;
    // On the stack, which keeps the pairs' 16-byte alignment where a 32-bit
    // Windows heap may not.
    StereoValue mixes[kLongestRun], scaledIn[kLongestRun + 2], blockedIn[kLongestRun + 2];
    for (int32_t j = 0; j < count; ++j) mixes[j] = both(blocked[j + 2] + 0.5);
    for (int32_t j = 0; j < 2; ++j) scaledIn[j] = blockedIn[j] = both(blocked[j]);
    StageOutputs historyA{both(1.0), both(1.0)}, historyB{both(1.0), both(1.0)};
    StereoValue dcState = both(0.5);
    const std::vector<double> gains(static_cast<size_t>(count), 1.0);
    return filterRun<Flush::kNoted>(stages, historyA, historyB, both(1.0), both(1.0), scaledIn, blockedIn, mixes,
                                    dcState, constants, gains.data(), count,
                                    [](int32_t, StereoValue) {});
  }
};

TEST(FilterPass, FastFormReportsEveryValueBelowTheFlushThreshold) {
  Fixture f;
  // Runs long enough for the steps with the blocker ahead, the steps
  // without it, and the last frames; and runs too short for some of them.
  for (const int32_t count : {1, 2, 3, 5, 8, 9, 16, 17, 40}) {
    EXPECT_FALSE(f.reportsFlush(count, -1)) << count << " frames, no small value";
    for (int32_t zeroAt = 0; zeroAt < count; ++zeroAt)
      EXPECT_TRUE(f.reportsFlush(count, zeroAt)) << count << " frames, stage A's output 0 at frame " << zeroAt;
  }
}

}  // namespace
}  // namespace keldarro
