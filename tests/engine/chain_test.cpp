// The chain composed: the stages in their order for one frame, and the
// filter pass's run form against the frame form frame by frame.
#include "engine/chain.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tests/engine/engine_fixture.h"

namespace keldarro {
namespace {

using testing::makeEngine;
using testing::processed;
using testing::testSignal;

// Stage A's history keeps its output before clipping; stage B's input history
// holds the clipped value.
TEST(Chain, StageAKeepsUnclippedValueStageBSeesClipped) {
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

bool sameBits(StereoValue a, StereoValue b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A run of mixes through the filter pass, in either form, and the same
// mixes frame by frame through the DC blocker, stage A, the clipper, stage
// B and the output gain: every output, every blocked value and the states
// after the run are the same bits. Run lengths reach each part of the
// pass's loop (the blocker ahead, the steps without it, the last frames).
TEST(Chain, FilterPassGivesTheFrameFormsValues) {
  EngineState engine{};
  designLowpass(stageFrequency(48000.0), engine.stageA);
  constexpr int32_t kLongest = 130;
  for (const double level : {0.3, 40.0}) {  // the clipper near linear, and hard at work
    for (const int32_t count : {1, 2, 3, 4, 5, 6, 7, 8, 9, 16, 17, 127, 128}) {
      PassConstants b{both(0.0007), both(1.0 - 0.0007), coefficientsOf(engine.stageA), 0.0, nullptr};
      ChainState frame{};
      frame.dcState = pairOf(0.01, -0.02);
      frame.stageA = {pairOf(0.4, -0.1), pairOf(-0.3, 0.2), pairOf(0.5, 1.5), pairOf(-0.7, 0.1)};
      frame.stageB = {softClip(frame.stageA.out1), softClip(frame.stageA.out2), pairOf(0.2, -0.3),
                      pairOf(0.1, 0.05)};
      StereoValue mixes[kLongest], scaled[kLongest + 2], blocked[kLongest + 2], out[kLongest];
      double gains[kLongest];
      for (int32_t j = 0; j < count; ++j) {
        mixes[j] = pairOf(level * std::sin(0.3 * j + 0.1), level * std::cos(0.17 * j));
        gains[j] = 0.5 + 0.01 * j;
      }
      for (const bool flushing : {false, true}) {
        ChainState run = frame;
        blocked[0] = run.stageA.in2, blocked[1] = run.stageA.in1;
        scaled[0] = b.stages.a0 * blocked[0], scaled[1] = b.stages.a0 * blocked[1];
        StageOutputs historyA = outputsOf(run.stageA), historyB = outputsOf(run.stageB);
        auto emit = [&](int32_t j, StereoValue z) { out[j] = z; };
        const bool flushNoted =
            flushing ? filterRun<Flush::kApplied>(b.stages, historyA, historyB, run.stageB.in1, run.stageB.in2,
                                                  scaled, blocked, mixes, run.dcState, b, gains, count, emit)
                     : filterRun<Flush::kNoted>(b.stages, historyA, historyB, run.stageB.in1, run.stageB.in2,
                                                scaled, blocked, mixes, run.dcState, b, gains, count, emit);
        EXPECT_FALSE(flushNoted) << count << " frames";
        ChainState byFrame = frame;
        for (int32_t j = 0; j < count; ++j) {
          const StereoValue z = clipAndStageB(byFrame, b, gains[j], blockAndStageA(byFrame, b, mixes[j]));
          ASSERT_TRUE(sameBits(out[j], z)) << count << " frames, frame " << j << (flushing ? ", flushing" : "");
          ASSERT_TRUE(sameBits(blocked[j + 2], byFrame.stageA.in1)) << count << " frames, frame " << j;
        }
        EXPECT_TRUE(sameBits(run.dcState, byFrame.dcState)) << count;
        EXPECT_TRUE(sameBits(historyA.out1, byFrame.stageA.out1) && sameBits(historyA.out2, byFrame.stageA.out2))
            << count;
        EXPECT_TRUE(sameBits(historyB.out1, byFrame.stageB.out1) && sameBits(historyB.out2, byFrame.stageB.out2))
            << count;
      }
    }
  }
}

}  // namespace
}  // namespace keldarro
