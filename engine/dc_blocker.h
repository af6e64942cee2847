// The DC blocker: state = (1 − k) · state + mix · k; out = mix − state, with
// k = kDcWeightAtReference / (rate / 44100) and the state flushed to 0 below
// kFlushBelow. dcBlock is the frame form (flush applied); dcBlockNoted the
// run form of the filter pass, which may leave the flush out and notes what
// it would have looked at.
#pragma once

#include "engine/biquad_stage.h"
#include "engine/pass_constants.h"
#include "engine/sound_constants.h"
#include "engine/stereo_value.h"

namespace keldarro {

// The DC blocker with its flush applied or left out of the recursion.
template <Flush kFlush = Flush::kApplied>
KELDARRO_ALWAYS_INLINE StereoValue dcBlock(StereoValue& dcState, StereoValue mix, const PassConstants& b) {
  if constexpr (kFlush == Flush::kApplied) dcState = flushBelow(dcState, kFlushBelow);
  dcState = b.dcKeep * dcState + mix * b.dcWeight;
  return mix - dcState;
}

// Either form, noting in `smallest` the state's magnitude where the flush
// looks at it. Where that never falls below the threshold (zeros included),
// every flush keeps its value and both forms give the same results.
template <Flush kFlush>
KELDARRO_ALWAYS_INLINE StereoValue dcBlockNoted(StereoValue& dcState, StereoValue mix, const PassConstants& b,
                                                StereoValue& smallest) {
  smallest = minOf(absOf(dcState), smallest);
  return dcBlock<kFlush>(dcState, mix, b);
}

}  // namespace keldarro
