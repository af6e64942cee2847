// The soft clipper between the stages: l − l⁵ · kClipperCurve, with l the
// value clamped to [−1, 1]. Its output lies within ±(1 − kClipperCurve).
#pragma once

#include "engine/inlining.h"
#include "engine/sound_constants.h"
#include "engine/stereo_value.h"

namespace keldarro {

// The curve on a value already within [−1, 1].
KELDARRO_ALWAYS_INLINE StereoValue clipCurve(StereoValue l) { return l - l * l * l * l * l * both(kClipperCurve); }

// A frame taken alone: a NaN stays NaN, so that the frame's output is not
// finite and its channel is cleared after it. The filter pass's form,
// softClipInRun, stands in filter_pass.h beside its one caller: defined
// there, the pass compiles to the same code as before the clipper had a
// file of its own.
KELDARRO_ALWAYS_INLINE StereoValue softClip(StereoValue y) { return clipCurve(clampTo(y, -1.0, 1.0)); }

}  // namespace keldarro
