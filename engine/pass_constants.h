// What the passes of one call read that stays fixed through it.
#pragma once

#include "engine/biquad_stage.h"
#include "engine/block_setup.h"
#include "engine/engine_state.h"
#include "engine/stereo_value.h"

namespace keldarro {

// What stays fixed across one call: the DC blocker's weights, the stage
// coefficients and the frame count, and the engine state that holds the
// glide pairs.
struct PassConstants {
  StereoValue dcWeight, dcKeep;
  StageCoefficients stages;
  double frames;
  const EngineState* state;
};

KELDARRO_ALWAYS_INLINE PassConstants passConstants(const EngineState& s, const CallSetup& b) {
  return {both(b.dcWeight), both(b.dcKeep), coefficientsOf(s.stageA), b.frames, &s};
}
}  // namespace keldarro
