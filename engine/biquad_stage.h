// The two fixed lowpass stages, y = (a1·in1 + a0·x) + a2·in2 − b1·out1 −
// b2·out2: their shared design and their one step. Stage A takes the
// DC-blocked value and its history keeps the unclipped output; stage B takes
// the clipped value. The plain chain writes stage B's sum as
// (a0·sc + a1·in1) + a2·in2: the first addition's operands change places,
// which IEEE addition allows without changing a bit, so both stages share
// one sum.
#pragma once

#include "engine/chain_math.h"
#include "engine/engine_state.h"
#include "engine/sound_constants.h"
#include "engine/stereo_value.h"

namespace keldarro {

// The stage frequency as a fraction of the sample rate.
KELDARRO_ALWAYS_INLINE double stageFrequency(double sampleRate) {
  const double f = kStageCornerHz / sampleRate;
  return f >= kHighestStageFrequency ? kFallbackStageFrequency : f;
}

// Bilinear-transform lowpass with tangent prewarping; writes slots 0 to 6.
KELDARRO_ALWAYS_INLINE void designLowpass(double frequency, double* stage) {
  const double k = chain_math::tangent(frequency * kPi);
  const double kq = k / kStageQuality;
  const double k2 = k * k;
  const double norm = 1.0 / ((kq + 1.0) + k2);
  const double a0 = k2 * norm;
  stage[kStageFrequency] = frequency;
  stage[kStageQ] = kStageQuality;
  stage[kStageA0] = a0;
  stage[kStageA1] = a0 + a0;
  stage[kStageA2] = a0;
  stage[kStageB1] = ((k2 - 1.0) + (k2 - 1.0)) * norm;
  stage[kStageB2] = ((1.0 - kq) + k2) * norm;
}

// Both stages' coefficients, the same for both channels; a1 and a2 follow
// from a0 (see ScaledInputs).
struct StageCoefficients {
  StereoValue a0, b1, b2;
};

KELDARRO_ALWAYS_INLINE StageCoefficients coefficientsOf(const double* stage) {
  return {both(stage[kStageA0]), both(stage[kStageB1]), both(stage[kStageB2])};
}

// One stage's direct-form-I history for both channels.
struct StageHistory {
  StereoValue in1, in2, out1, out2;
};

KELDARRO_ALWAYS_INLINE StageHistory loadHistory(const double* stage) {
  return {pairOf(stage[kStageInL1], stage[kStageInR1]), pairOf(stage[kStageInL2], stage[kStageInR2]),
          pairOf(stage[kStageOutL1], stage[kStageOutR1]), pairOf(stage[kStageOutL2], stage[kStageOutR2])};
}

// The steps take a0 times the input and a0 times each of the last two
// inputs, and keep the last two outputs. The design makes a1 exactly a0 + a0
// and a2 exactly a0, so a1 · in1 is the doubled a0 · in1 that the frame
// before formed, and a2 · in2 the a0 · in2 of the frame before that: one
// product per frame instead of three, with the same values. Doubling is
// exact, so (a0 + a0) · x and a0 · x + a0 · x can differ only where a0 · x is
// subnormal; such a term is lost in the rounding of the sum beside any term
// above the flush threshold, and a sum of terms that are all that small is
// flushed to 0 either way.
struct ScaledInputs {
  StereoValue now, last, beforeLast;  // a0 · input, a0 · in1, a0 · in2
};

struct StageOutputs {
  StereoValue out1, out2;
};

KELDARRO_ALWAYS_INLINE ScaledInputs scaledInputs(const StageCoefficients& k, StereoValue in,
                                                 const StageHistory& h) {
  return {k.a0 * in, k.a0 * h.in1, k.a0 * h.in2};
}

KELDARRO_ALWAYS_INLINE StageOutputs outputsOf(const StageHistory& h) { return {h.out1, h.out2}; }

// Whether a recursion applies its flush, or leaves it out and notes where it
// would have changed a value (for a run that then goes through again with it).
enum class Flush { kNoted, kApplied };

// A stage's output from its feed-forward sum and its last two outputs.
template <Flush kFlush = Flush::kApplied>
KELDARRO_ALWAYS_INLINE StereoValue feedbackOutput(const StageCoefficients& k, StereoValue sum, StereoValue out1,
                                                  StereoValue out2) {
  const StereoValue y = sum - k.b1 * out1 - k.b2 * out2;
  if constexpr (kFlush == Flush::kApplied) return flushBelow(y, kFlushBelow);
  return y;
}

KELDARRO_ALWAYS_INLINE StereoValue feedback(const StageCoefficients& k, StageOutputs& o, StereoValue sum) {
  const StereoValue y = feedbackOutput(k, sum, o.out1, o.out2);
  o.out2 = o.out1;
  o.out1 = y;
  return y;
}

// A stage's feed-forward sum: (a1·in1 + a0·x) + a2·in2.
KELDARRO_ALWAYS_INLINE StereoValue stageSum(const ScaledInputs& s) {
  return ((s.last + s.last) + s.now) + s.beforeLast;
}

// A stage's step: its sum, then − b1·out1 − b2·out2.
KELDARRO_ALWAYS_INLINE StereoValue stageStep(const StageCoefficients& k, StageOutputs& o, const ScaledInputs& s) {
  return feedback(k, o, stageSum(s));
}

// One step on a whole history, as a frame taken alone does it.
KELDARRO_ALWAYS_INLINE StereoValue stepHistory(const StageCoefficients& k, StageHistory& h, StereoValue in) {
  StageOutputs o = outputsOf(h);
  const StereoValue out = stageStep(k, o, scaledInputs(k, in, h));
  h = {in, h.in1, o.out1, o.out2};
  return out;
}

// Clears the history of the channels whose mask lane is not set.
KELDARRO_ALWAYS_INLINE void keepOnly(StereoMask keep, StageHistory& h) {
  h.in1 = keepWhere(keep, h.in1);
  h.in2 = keepWhere(keep, h.in2);
  h.out1 = keepWhere(keep, h.out1);
  h.out2 = keepWhere(keep, h.out2);
}

}  // namespace keldarro
