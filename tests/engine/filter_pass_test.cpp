// The filter pass's fast form leaves the flushes out of its recursions and
// reports whether any value a flush looks at fell below the threshold; a run
// it reports goes again in the flushing form. A value it fails to note would
// let a flush be skipped, so each frame of a run, in every part of the
// pass's loop, is made the one small value in turn.
#include "engine/filter_pass.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/chain.h"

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

// The pass's parts (the lead-in, the steps with and without the blocker
// ahead, the last three or four frames taken straight through, the frames
// of a run of one or two) against the frame form, frame after frame, for
// every run length up to past the point where each part first runs, and the
// longest run: every output, the blocker's state, both stages' histories and
// the clipped values handed on to stage B bit for bit, in both forms of the
// pass.
bool sameBits(StereoValue a, StereoValue b) {
  return std::memcmp(&a, &b, sizeof a) == 0;
}

template <Flush kFlush>
void checkRunAgainstFrameForm(int32_t count) {
  double design[kStageB2 + 1];
  designLowpass(stageFrequency(48000.0), design);
  const StageCoefficients stages = coefficientsOf(design);
  const PassConstants constants{both(kDcWeightAtReference), both(1.0 - kDcWeightAtReference), stages, 0.0,
                                nullptr};
  // A loud, bright input that the clipper bends, and an output gain that
  // changes every frame.
  StereoValue mixes[kRun], scaled[kRun + kBefore], blocked[kRun + kBefore];
  std::vector<double> gains(static_cast<size_t>(count));
  uint32_t noise = 12345u;
  auto next = [&noise] {
    noise = noise * 1664525u + 1013904223u;
    return static_cast<double>(noise >> 8) * 0x1p-22 - 2.0;
  };
  for (int32_t f = 0; f < count; ++f) {
    const double l = next(), r = next();
    mixes[f] = pairOf(l, r);
    gains[static_cast<size_t>(f)] = 0.5 + static_cast<double>(f) * 0x1p-7;
  }
  ChainState frameForm{};
  frameForm.dcState = pairOf(0.25, -0.125);
  frameForm.stageA = {pairOf(0.5, -0.75), pairOf(0.125, 0.25), pairOf(0.625, -0.5), pairOf(0.375, 0.75)};
  frameForm.stageB = {pairOf(0.3, -0.6), pairOf(-0.2, 0.1), pairOf(0.55, -0.45), pairOf(0.4, 0.35)};
  // The run form from the same state, set up as filterPass sets it up.
  StageOutputs historyA = outputsOf(frameForm.stageA), historyB = outputsOf(frameForm.stageB);
  StereoValue dcState = frameForm.dcState;
  blocked[0] = frameForm.stageA.in2, blocked[1] = frameForm.stageA.in1;
  scaled[0] = stages.a0 * blocked[0], scaled[1] = stages.a0 * blocked[1];
  std::vector<StereoValue> outputs(static_cast<size_t>(count));
  int32_t emitted = 0;
  StageInputs clipped{};
  filterRun<kFlush>(
      stages, historyA, historyB, frameForm.stageB.in1, frameForm.stageB.in2, scaled, blocked, mixes, dcState,
      constants, gains.data(), count,
      [&](int32_t j, StereoValue z) {
        ASSERT_EQ(j, emitted) << count << " frames: the frames in order, each once";
        outputs[static_cast<size_t>(j)] = z;
        ++emitted;
      },
      &clipped);
  ASSERT_EQ(emitted, count) << count << " frames";
  for (int32_t f = 0; f < count; ++f) {
    const StereoValue z = clipAndStageB(frameForm, constants, gains[static_cast<size_t>(f)],
                                        blockAndStageA(frameForm, constants, mixes[f]));
    ASSERT_TRUE(sameBits(outputs[static_cast<size_t>(f)], z)) << count << " frames: frame " << f;
    ASSERT_TRUE(sameBits(blocked[f + kBefore], frameForm.stageA.in1)) << count << " frames: frame " << f;
  }
  EXPECT_TRUE(sameBits(dcState, frameForm.dcState)) << count << " frames";
  EXPECT_TRUE(sameBits(historyA.out1, frameForm.stageA.out1) && sameBits(historyA.out2, frameForm.stageA.out2))
      << count << " frames";
  EXPECT_TRUE(sameBits(historyB.out1, frameForm.stageB.out1) && sameBits(historyB.out2, frameForm.stageB.out2))
      << count << " frames";
  // Stage B's next inputs, which the run hands on from its own clipping.
  EXPECT_TRUE(sameBits(clipped.in1, frameForm.stageB.in1) && sameBits(clipped.in2, frameForm.stageB.in2))
      << count << " frames";
}

TEST(FilterPass, EveryRunLengthGivesTheFrameFormsValues) {
  for (int32_t count = 1; count <= 24; ++count) {
    checkRunAgainstFrameForm<Flush::kNoted>(count);
    checkRunAgainstFrameForm<Flush::kApplied>(count);
  }
  for (const int32_t count : {63, 64, kRun - 1, kRun}) {
    checkRunAgainstFrameForm<Flush::kNoted>(count);
    checkRunAgainstFrameForm<Flush::kApplied>(count);
  }
}

}  // namespace
}  // namespace keldarro
