// The output gain: out = z · output, the glided output value of the frame.
// One form serves the run and the frame alike.
#pragma once

#include "engine/stereo_value.h"

namespace keldarro {

// The output gain multiplies even when it is exactly 1.0: stage B never
// hands on a subnormal (see kFlushBelow), and every other double times
// 1.0 is itself, so the values are those of skipping it, without a branch.
KELDARRO_ALWAYS_INLINE StereoValue applyOutputGain(StereoValue z, double output) { return z * both(output); }

}  // namespace keldarro
