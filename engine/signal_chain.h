// The per-frame chain, in the order the sound flows: input guard, glide,
// curve resampler, mix, drive, DC blocker, stage A, soft clipper, stage B,
// output gain. Every step is IEEE double with each intermediate rounded, in
// exactly the order written; reordering any sum changes the output bits. Both
// channels run side by side in the lanes of one register (see
// stereo_value.h). Each stage has a file of its own, included here in signal
// order; this file composes them into one frame. The engine takes a block
// through in runs of frames and in passes over each run (see engine.cpp).
#pragma once

#include <cstdint>

#include "engine/chain_state.h"
#include "engine/pass_constants.h"
#include "engine/math_policies.h"
#include "engine/input_guard.h"
#include "engine/control_pass.h"
#include "engine/curve_resampler.h"
#include "engine/mix_and_drive.h"
#include "engine/dc_blocker.h"
#include "engine/biquad_stage.h"
#include "engine/soft_clipper.h"
#include "engine/output_gain.h"
#include "engine/stereo_value.h"

namespace keldarro {

// Then the DC blocker and stage A, for one frame alone: what the soft
// clipper receives.
KELDARRO_ALWAYS_INLINE StereoValue blockAndStageA(ChainState& s, const PassConstants& b, StereoValue mix) {
  return stepHistory(b.stages, s.stageA, dcBlock(s.dcState, mix, b));
}

// Last the soft clipper, stage B and the output gain, for one frame alone:
// the values the output stage receives unless they overflowed.
KELDARRO_ALWAYS_INLINE StereoValue clipAndStageB(ChainState& s, const PassConstants& b, double output,
                                                 StereoValue y) {
  return applyOutputGain(stepHistory(b.stages, s.stageB, softClip(y)), output);
}

}  // namespace keldarro
