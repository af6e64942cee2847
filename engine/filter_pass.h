// The filter pass of a run: stage A, the soft clipper, stage B and the output
// gain over the DC-blocked values that the resampler pass left. Three frames
// are in each step of the loop: stage A two frames ahead, the soft clipper one
// frame ahead, and stage B, so that each step holds the two stages' short
// recursions beside the clipper's long but independent chain.
//
// The stages flush outputs below kStageFlushBelow to 0. Music never comes
// near that, so the fast form leaves the flush out of the recursions and only
// notes the smallest output it saw: where none was below the threshold, every
// flush would have kept its value and the results are the flushing form's.
// Where one was, the caller runs the pass again in the flushing form.
#pragma once

#include <cstdint>
#include <limits>

#include "biquad_stage.h"
#include "signal_chain.h"
#include "stereo_value.h"

namespace keldarro {

enum class StageFlush { kNoted, kApplied };

// `scaled` holds a0 times stage A's inputs, from two frames before the run
// (its history's in2 and in1) on; `gains` the output gain of each frame.
// Takes both stages' output histories through the run and hands each frame's
// result to `emit` in order. Returns whether any stage output fell below the
// flush threshold (zeros included); a NaN output is for the caller's
// overflow check.
template <StageFlush kFlush, typename Emit>
KELDARRO_ALWAYS_INLINE bool filterRun(const StageCoefficients& k, StageOutputs& historyA, StageOutputs& historyB,
                                      StereoValue clipped1, StereoValue clipped2, const StereoValue* scaled,
                                      const double* gains, int32_t count, Emit emit) {
  // Worked on as locals, so that they stay in registers.
  StageOutputs a = historyA, b = historyB;
  auto settle = [](StereoValue y) {
    if constexpr (kFlush == StageFlush::kApplied) return flushBelow(y, kStageFlushBelow);
    return y;
  };
  auto stageA = [&](const StereoValue* s) {
    const StereoValue y = settle(((((s[1] + s[1]) + s[2]) + s[0]) - k.b1 * a.out1) - k.b2 * a.out2);
    a.out2 = a.out1;
    a.out1 = y;
    return y;
  };
  StereoValue scaledClipped1 = k.a0 * clipped1, scaledClipped2 = k.a0 * clipped2;
  auto clip = [&](StereoValue y) { return k.a0 * softClip(y); };
  auto stageB = [&](StereoValue now, double gain) {
    const StereoValue z =
        settle((((now + (scaledClipped1 + scaledClipped1)) + scaledClipped2) - k.b1 * b.out1) - k.b2 * b.out2);
    b.out2 = b.out1;
    b.out1 = z;
    scaledClipped2 = scaledClipped1;
    scaledClipped1 = now;
    emit(applyOutputGain(z, gain));
  };
  // The smallest magnitude among the outputs (a NaN leaves it as it is).
  StereoValue smallest = both(std::numeric_limits<double>::infinity());
  auto note = [&](StereoValue x, StereoValue y) {
    smallest = {_mm_min_pd(_mm_min_pd(absOf(x).v, absOf(y).v), smallest.v)};
  };

  const StereoValue opening = stageA(scaled);
  StereoValue clippedNow = clip(opening);
  if (count > 1) {
    StereoValue ahead = stageA(++scaled);
    note(opening, ahead);
    const StereoValue* const last = scaled + (count - 2);
#pragma GCC unroll 2
    while (scaled != last) {
      const StereoValue furthest = stageA(++scaled);
      const StereoValue clippedNext = clip(ahead);
      stageB(clippedNow, *gains++);
      note(furthest, b.out1);
      clippedNow = clippedNext;
      ahead = furthest;
    }
    const StereoValue clippedLast = clip(ahead);
    stageB(clippedNow, *gains++);
    note(b.out1, b.out1);
    clippedNow = clippedLast;
  } else {
    note(opening, opening);
  }
  stageB(clippedNow, *gains);
  note(b.out1, b.out1);
  historyA = a, historyB = b;
  return !allLanes({_mm_cmpge_pd(smallest.v, both(kStageFlushBelow).v)});
}

}  // namespace keldarro
