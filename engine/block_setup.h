// The setup that runs once at the start of every processing call: reads each
// parameter once, moves every glide pair on and designs both stages.
#pragma once

#include <cstdint>

#include "engine_state.h"
#include "parameters.h"

namespace keldarro {

// 1/44100 as the nearest double; the rate scale is a product with it.
constexpr double kInverseReferenceRate = 2.2675736961451248e-05;
constexpr double kMinCurveRate = 0.0001;
constexpr double kMaxCurveRate = 1.0;
// The DC blocker's coefficient at 44100 Hz; scaled so its corner stays near
// 4.8 Hz at every rate.
constexpr double kDcCoefficientAtReference = 0.00069;

// Values that live for one call.
struct BlockValues {
  double frames;     // N, the divisor of the glide fraction
  double dcWeight;   // k
  double dcKeep;     // 1 − k
};

// The sample rate relative to 44100 Hz.
double rateScale(float sampleRate);

// The curve rate a cutoff reaches at rate scale s, bounded to [0.0001, 1].
double curveRate(float cutoff, double s);

// The drive gain (10 × drive)⁴.
double driveGain(float drive);

// Moves the glide pairs on, derives their new ends from the parameters and
// designs both stages. Runs whatever the frame count, so an empty call still
// consumes one glide step.
BlockValues setupBlock(EngineState& state, const Parameters& params, float sampleRate,
                       int32_t sampleFrames);

}  // namespace keldarro
