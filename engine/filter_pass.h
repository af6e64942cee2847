// The filter pass of a run: the DC blocker, stage A, the soft clipper, stage
// B and the output gain over the mixes that the resampler pass left. Each
// step of the loop holds two frames of each: the blocker five frames ahead,
// stage A three frames ahead, the soft clipper two frames ahead, and stage B,
// so that each step holds the three short recursions beside the clipper's
// long but independent chain.
//
// The blocker flushes its state, the stages their outputs, below kFlushBelow
// to 0. Music never comes near that, so the fast
// form leaves the flushes out of the recursions and only notes the smallest
// value each would have looked at: where none was below its threshold, every
// flush would have kept its value and the results are the flushing form's.
// Where one was, the caller runs the pass again in the flushing form.
// Outputs that are not finite are left for the caller's overflow check.
#pragma once

#include <cstdint>
#include <limits>

#include "engine/biquad_stage.h"
#include "engine/dc_blocker.h"
#include "engine/output_gain.h"
#include "engine/pass_constants.h"
#include "engine/soft_clipper.h"
#include "engine/stereo_value.h"

namespace keldarro {

// The soft clipper (see soft_clipper.h) in the filter pass, with the bounds
// as the second operands of the minimum and the maximum, where they can be
// read from memory: a NaN comes out as a bound instead of NaN. That happens only where stage A's output is
// not finite, and then stage A's history stays not finite for the rest of
// the run (every later output multiplies an infinity or a NaN by b1 or b2),
// which the run's overflow check sees: such a run goes again frame by frame,
// in the frame form.
KELDARRO_ALWAYS_INLINE StereoValue softClipInRun(StereoValue y) {
  return clipCurve(maxOf(minOf(y, both(1.0)), both(-1.0)));
}

// A stage's last two inputs, newest first.
struct StageInputs {
  StereoValue in1, in2;
};

// The pass over one run, its steps named: the blocker's step of a frame,
// stage A's, the clipper's and stage B's, and the three parts of the run
// (the lead-in, two frames a step, the last frames). Its values change
// places by their names, so that they stay in registers.
template <Flush kFlush, typename Emit>
class FilterRun {
 public:
  KELDARRO_ALWAYS_INLINE FilterRun(const StageCoefficients& k, const StageOutputs& historyA,
                                   const StageOutputs& historyB, StereoValue clipped1, StereoValue clipped2,
                                   StereoValue* scaled, StereoValue* blocked, const StereoValue* mixes,
                                   StereoValue& dcState, const PassConstants& b, const double* gains, int32_t count,
                                   Emit& emit)
      : k_(k), scaled_(scaled), blocked_(blocked), mixes_(mixes), dcState_(dcState), b_(b), gains_(gains),
        count_(count), emit_(emit), a1(historyA.out1), a2(historyA.out2), b1(historyB.out1), b2(historyB.out2),
        s1(k.a0 * clipped1), s2(k.a0 * clipped2), clipped1_(clipped1) {}

  // The whole run: returns whether any value a flush looks at fell below
  // its threshold, and leaves both stages' last outputs in the histories and
  // stage A's last two outputs clipped, stage B's next inputs, in `clipped`.
  KELDARRO_ALWAYS_INLINE bool run(StageOutputs& historyA, StageOutputs& historyB, StageInputs& clipped) {
    leadIn();
    for (; j + kBlockerAhead + 1 < count_; j += 2) step<true>();
    for (blockedUpTo = j + kBlockerAhead > blockedUpTo ? j + kBlockerAhead : blockedUpTo; blockedUpTo < count_;
         ++blockedUpTo)
      blockAt(blockedUpTo);
    // Stage B's next inputs are clipped values that the last frames or the
    // last step took; a run of three frames or fewer clips them anew.
    StereoValue clipped3 = sN;
    for (; j + 4 < count_; j += 2) step<false>(&clipped3);
    if (count_ - j == 4) {
      lastFour(clipped);
    } else if (count_ - j == 3 && j > 0) {
      clipped.in2 = clipped3;
      lastThree(clipped.in1);
    } else {
      lastFrames();
      clipped = {softClip(a1), count_ > 1 ? softClip(a2) : clipped1_};
    }
    historyA = {a1, a2};
    historyB = {b1, b2};
    return !allLanes(greaterOrEqual(smallest, both(kFlushBelow)));
  }

 private:
  // The blocker's values are through a step before stage A needs them.
  static constexpr int32_t kBlockerAhead = 5;

  // The blocker's step of frame f.
  KELDARRO_ALWAYS_INLINE void blockAt(int32_t f) {
    const StereoValue v = dcBlockNoted<kFlush>(dcState_, mixes_[f], b_, smallest);
    blocked_[f + 2] = v;
    scaled_[f + 2] = k_.a0 * v;
  }
  // Stage A's output for frame f from its last two outputs.
  KELDARRO_ALWAYS_INLINE StereoValue stageA(int32_t f, StereoValue out1, StereoValue out2) const {
    return feedbackOutput<kFlush>(k_, stageSum({scaled_[f + 2], scaled_[f + 1], scaled_[f]}), out1, out2);
  }
  // a0 times the clipped value: the scaled input that stage B takes.
  KELDARRO_ALWAYS_INLINE StereoValue scaledClip(StereoValue y) const { return k_.a0 * softClipInRun(y); }
  // Stage B's output from a0 times its input and its last two inputs, and
  // its last two outputs.
  KELDARRO_ALWAYS_INLINE StereoValue stageB(StereoValue now, StereoValue last, StereoValue beforeLast,
                                            StereoValue out1, StereoValue out2) const {
    return feedbackOutput<kFlush>(k_, stageSum({now, last, beforeLast}), out1, out2);
  }
  KELDARRO_ALWAYS_INLINE void note(StereoValue x, StereoValue y) {
    smallest = minOf(minOf(absOf(x), absOf(y)), smallest);
  }
  // One value alone: the minimum of a value with itself is the value, NaN
  // bits and all, so this notes what note(x, x) would.
  KELDARRO_ALWAYS_INLINE void note(StereoValue x) { smallest = minOf(absOf(x), smallest); }
  KELDARRO_ALWAYS_INLINE void aheadA(int32_t frame) {
    const StereoValue y = stageA(frame, a1, a2);
    a2 = a1, a1 = y;
    note(y);
  }

  // The blocker's first frames and stage A's first three. A run that has
  // all of them takes them straight through, without the tests of a loop.
  KELDARRO_ALWAYS_INLINE void leadIn() {
    if (count_ >= kBlockerAhead) {
      for (int32_t f = 0; f < kBlockerAhead; ++f) blockAt(f);
      blockedUpTo = kBlockerAhead;
      aheadA(0);
      s0 = scaledClip(a1);
      aheadA(1);
      sN = scaledClip(a1);
      aheadA(2);
      return;
    }
    for (; blockedUpTo < count_; ++blockedUpTo) blockAt(blockedUpTo);
    aheadA(0);
    s0 = scaledClip(a1), sN = s0;
    if (count_ > 1) {
      aheadA(1);
      sN = scaledClip(a1);
    }
    if (count_ > 2) aheadA(2);
  }

  // Two frames, each as the blocker five frames ahead (while the run has
  // such frames), stage A three frames ahead, the clipper two frames ahead,
  // then stage B: the clipper's long chain is through well before stage B
  // needs its value.
  // `clipped3`, where given, takes frame j + 3's clipped value.
  template <bool kWithBlocker>
  KELDARRO_ALWAYS_INLINE void step(StereoValue* clipped3 = nullptr) {
    if constexpr (kWithBlocker) {
      blockAt(j + kBlockerAhead);
      blockAt(j + kBlockerAhead + 1);
    }
    const StereoValue y3 = stageA(j + 3, a1, a2);
    const StereoValue c2 = scaledClip(a1);
    const StereoValue z0 = stageB(s0, s1, s2, b1, b2);
    emit_(j, applyOutputGain(z0, gains_[j]));
    const StereoValue y4 = stageA(j + 4, y3, a1);
    const StereoValue k3 = softClipInRun(y3);
    if (clipped3) *clipped3 = k3;
    const StereoValue c3 = k_.a0 * k3;
    const StereoValue z1 = stageB(sN, s0, s1, z0, b1);
    emit_(j + 1, applyOutputGain(z1, gains_[j + 1]));
    note(y3, y4);
    note(z0, z1);
    a2 = y3, a1 = y4;
    s2 = s0, s1 = sN, s0 = c2, sN = c3;
    b2 = z0, b1 = z1;
  }

  // The last frames, where stage A and the clipper have fewer frames ahead.
  // A run of three frames or more ends with three or four of them (the steps
  // go on while four or more are left), each taken straight through: in a
  // short run those frames are a good part of the pass, and a loop over them
  // would test at every frame what is known. `run` takes the most common
  // cases itself, which hand on the clipped values.
  KELDARRO_ALWAYS_INLINE void lastFrames() {
    StageInputs unused;
    if (count_ - j == 4)
      lastFour(unused);
    else if (count_ - j == 3)
      lastThree(unused.in1);
    else
      lastFramesOneByOne();
  }

  // Frames j to j + 3: stage A has frame j + 3 left, the clipper j + 2 and
  // j + 3, whose clipped values `clipped` takes.
  KELDARRO_ALWAYS_INLINE void lastFour(StageInputs& clipped) {
    clipped.in2 = softClipInRun(a1);
    const StereoValue c2 = k_.a0 * clipped.in2;
    const StereoValue y3 = stageA(j + 3, a1, a2);
    const StereoValue z0 = stageB(s0, s1, s2, b1, b2);
    emit_(j, applyOutputGain(z0, gains_[j]));
    clipped.in1 = softClipInRun(y3);
    const StereoValue c3 = k_.a0 * clipped.in1;
    const StereoValue z1 = stageB(sN, s0, s1, z0, b1);
    emit_(j + 1, applyOutputGain(z1, gains_[j + 1]));
    const StereoValue z2 = stageB(c2, sN, s0, z1, z0);
    emit_(j + 2, applyOutputGain(z2, gains_[j + 2]));
    const StereoValue z3 = stageB(c3, c2, sN, z2, z1);
    emit_(j + 3, applyOutputGain(z3, gains_[j + 3]));
    note(y3, z0);
    note(z1, z2);
    note(z3);
    a2 = a1, a1 = y3;
    b2 = z2, b1 = z3;
  }

  // Frames j to j + 2: stage A is through, the clipper has frame j + 2 left,
  // whose clipped value `clipped2` takes.
  KELDARRO_ALWAYS_INLINE void lastThree(StereoValue& clipped2) {
    clipped2 = softClipInRun(a1);
    const StereoValue c2 = k_.a0 * clipped2;
    const StereoValue z0 = stageB(s0, s1, s2, b1, b2);
    emit_(j, applyOutputGain(z0, gains_[j]));
    const StereoValue z1 = stageB(sN, s0, s1, z0, b1);
    emit_(j + 1, applyOutputGain(z1, gains_[j + 1]));
    const StereoValue z2 = stageB(c2, sN, s0, z1, z0);
    emit_(j + 2, applyOutputGain(z2, gains_[j + 2]));
    note(z0, z1);
    note(z2);
    b2 = z1, b1 = z2;
  }

  // The frames of a run of one or two.
  KELDARRO_ALWAYS_INLINE void lastFramesOneByOne() {
    for (; j < count_; ++j) {
      const StereoValue next = j + 2 < count_ ? scaledClip(a1) : sN;
      if (j + 3 < count_) aheadA(j + 3);
      const StereoValue z = stageB(s0, s1, s2, b1, b2);
      emit_(j, applyOutputGain(z, gains_[j]));
      note(z);
      b2 = b1, b1 = z;
      s2 = s1, s1 = s0, s0 = sN, sN = next;
    }
  }

  const StageCoefficients& k_;
  StereoValue* const scaled_;
  StereoValue* const blocked_;
  const StereoValue* const mixes_;
  StereoValue& dcState_;
  const PassConstants& b_;
  const double* const gains_;
  const int32_t count_;
  Emit& emit_;
  // The smallest magnitude among the values the flushes look at (a NaN
  // leaves it as it is): the blocker's states and the stages' outputs. They
  // share one threshold, so one minimum serves them all.
  StereoValue smallest = both(std::numeric_limits<double>::infinity());
  // Before stage B takes frame j: stage A has gone up to frame j + 2 (or
  // the run's last), its last two outputs a1 and a2; s0 is a0 times frame
  // j's clipped value, s1 and s2 those of the two frames before, and sN that
  // of frame j + 1 (where there is one); b1 and b2 are stage B's last two
  // outputs.
  StereoValue a1, a2, b1, b2, s1, s2, s0, sN;
  // Stage B's last input before the run.
  const StereoValue clipped1_;
  int32_t j = 0;
  int32_t blockedUpTo = 0;
};

// `mixes` holds the run's mixes, `dcState` the blocker's state before the
// run; `blocked` and `scaled` take the blocked values and a0 times each, and
// hold those of the two frames before the run (stage A's in2 and in1) at
// their start; `gains` holds the output gain of each frame. Takes the
// blocker's state and both stages' output histories through the run and
// hands each frame's index and result to `emit` in order; `clippedOut`,
// where given, takes stage B's inputs after the run (stage A's last two
// outputs clipped, as the run clipped them where it did). Returns whether any
// value a flush looks at fell below its threshold (zeros included); a value
// that is not finite is for the caller's overflow check, which looks at both
// stages' histories.
template <Flush kFlush, typename Emit>
KELDARRO_ALWAYS_INLINE bool filterRun(const StageCoefficients& k, StageOutputs& historyA, StageOutputs& historyB,
                                      StereoValue clipped1, StereoValue clipped2, StereoValue* scaled,
                                      StereoValue* blocked, const StereoValue* mixes, StereoValue& dcState,
                                      const PassConstants& b, const double* gains, int32_t count, Emit emit,
                                      StageInputs* clippedOut = nullptr) {
  StageInputs unused;
  return FilterRun<kFlush, Emit>(k, historyA, historyB, clipped1, clipped2, scaled, blocked, mixes, dcState, b,
                                 gains, count, emit)
      .run(historyA, historyB, clippedOut ? *clippedOut : unused);
}

}  // namespace keldarro
