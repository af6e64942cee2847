// The setup that runs once at the start of every processing call: reads each
// parameter once, moves every glide pair on and designs both stages.
#pragma once

#include <cstdint>

#include "engine/engine_state.h"
#include "engine/parameters.h"
#include "engine/sound_constants.h"

namespace keldarro {

// The sample rates the setup is made for, in hertz. Below the lowest the
// rate-derived values head for infinity; beyond the highest the rate law's
// power p underflows, which leaves the law with inf / inf for an infinite
// cutoff.
constexpr float kLowestSampleRate = 1000.0f;
constexpr float kHighestSampleRate = 1e7f;

// Whether a rate is finite and within those bounds.
constexpr bool isUsableSampleRate(float rate) { return rate >= kLowestSampleRate && rate <= kHighestSampleRate; }

// Values that live for one call.
struct CallSetup {
  double frames;     // N, the divisor of the glide fraction
  double dcWeight;   // k
  double dcKeep;     // 1 − k
};

// The sample rate relative to 44100 Hz.
double rateScale(float sampleRate);

// The curve rate a cutoff reaches at rate scale s, bounded to [0.0001, 1];
// where the law gives NaN, 0.0001.
double curveRate(float cutoff, double s);

// The rate law's divisor at rate scale s: kRateLawDivisor / s^e, with the
// exponent e of that scale. It depends on the sample rate alone.
double rateLawDivisor(double s);

// The same curve rate with that divisor worked out already.
double curveRate(float cutoff, double s, double lawDivisor);

// The drive gain (10 × drive)⁴.
double driveGain(float drive);

// What the setup derived from the sample rate and the cutoff at the last
// call. The same inputs give the same values, so a call whose rate and cutoff
// have not changed takes them from here instead of recomputing the powers, the
// tangent and the DC blocker's division: small host blocks then cost little
// more per frame than large ones. The checks are inline, the work out of line.
class SetupCache {
 public:
  // What follows from the sample rate alone.
  struct RateValues {
    double design[kStageB2 + 1];  // slots kStageFrequency to kStageB2 of the stage design
    double dcWeight, dcKeep;
    double scale, lawDivisor;  // s and the rate law's divisor at s
  };

  double curveRate(float cutoff, float sampleRate) {
    if (cutoffKnown_ && sameFloat(cutoff, cutoff_) && sameFloat(sampleRate, cutoffRate_)) return curveRate_;
    return newCurveRate(cutoff, sampleRate);
  }
  const RateValues& forRate(float sampleRate) {
    if (rateKnown_ && sameFloat(sampleRate, rate_)) return rateValues_;
    return newRate(sampleRate);
  }

 private:
  // Bit equality: -0.0 and 0.0 are different inputs, and a NaN never matches.
  static bool sameFloat(float a, float b) {
    return __builtin_bit_cast(uint32_t, a) == __builtin_bit_cast(uint32_t, b) && a == a;
  }
  double newCurveRate(float cutoff, float sampleRate);
  const RateValues& newRate(float sampleRate);

  bool rateKnown_ = false, cutoffKnown_ = false;
  float rate_ = 0.0f, cutoff_ = 0.0f, cutoffRate_ = 0.0f;
  double curveRate_ = 0.0;
  RateValues rateValues_ = {};
};

// Moves the glide pairs on, derives their new ends from the parameters and
// designs both stages. Runs whatever the frame count, so an empty call still
// consumes one glide step.
CallSetup setupBlock(EngineState& state, const Parameters& params, float sampleRate,
                       int32_t sampleFrames, SetupCache& cache);

}  // namespace keldarro
