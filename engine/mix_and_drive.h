// The mix and the drive: mix = ((x − curve) · over + curve · under) · drive,
// with the curve of the resampler's step on the same frame. One form serves
// the resampler pass of a run and the frame form alike.
#pragma once

#include <cstdint>

#include "engine/chain_state.h"
#include "engine/control_pass.h"
#include "engine/curve_resampler.h"
#include "engine/stereo_value.h"

namespace keldarro {

// The first half of a frame: the resampler's step, the curve, the mix and
// the drive, with frame j's control values from `k` (a ControlRun, or a
// short call's FrameControl). Returns what the DC blocker receives.
template <typename Control>
KELDARRO_ALWAYS_INLINE StereoValue resampleAndMix(ChainState& s, const Control& k, int32_t j, StereoValue x) {
  resampleStep(s, k, j, x);
  const StereoValue curve = bezier(s, k.curve(j));
  StereoValue mix = (x - curve) * both(k.over()[j]) + curve * both(k.under()[j]);
  // The drive multiplies even when it is exactly 1.0: every double times 1.0
  // is itself, so the values are those of skipping it, without a branch.
  mix = mix * both(k.drive()[j]);
  return mix;
}

}  // namespace keldarro
