// The setup that runs once at the start of every processing call: reads each
// parameter once, moves every glide pair on and designs both stages.
#pragma once

#include <atomic>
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

// x³ of a float, correctly rounded: chain_math::cube's value for it.
double cubeOfFloat(float x);

// The curve rate a cutoff reaches at rate scale s, bounded to [0.0001, 1];
// where the law gives NaN, 0.0001.
double curveRate(float cutoff, double s);

// The rate law's divisor at rate scale s: kRateLawDivisor / s^e, with the
// exponent e of that scale. It depends on the sample rate alone.
double rateLawDivisor(double s);

// A divisor, with its reciprocal where that is a power of two whose
// reciprocal is a normal double: a division by a power of two and the
// multiplication by its reciprocal round the same exact quotient, so they give
// the same bits for every dividend (zeros, infinities, NaNs and subnormal
// quotients included), and the multiplication takes a fraction of the
// division's time. 44.1 kHz has both of the rate law's divisors such (scale 1,
// law divisor 2); 22.05, 88.2 and 176.4 kHz the scale.
struct Divisor {
  double value;
  double reciprocal;  // 0 where there is none to take
};
Divisor divisorOf(double d);
inline double dividedBy(double x, const Divisor& d) {
  return d.reciprocal != 0.0 ? x * d.reciprocal : x / d.value;
}

// The same curve rate with the rate scale and the law's divisor worked out
// already.
double curveRate(float cutoff, const Divisor& s, const Divisor& lawDivisor);

// The drive gain (10 × drive)⁴.
inline double driveGain(float drive) {
  double g = static_cast<double>(drive) * kDriveScale;
  g = g * g;
  g = g * g;
  return g;
}

// What the setup derived from the sample rate and the cutoff at the last
// call. The same inputs give the same values, so a call whose rate and cutoff
// have not changed takes them from here instead of recomputing the powers, the
// tangent and the DC blocker's division: small host blocks then cost little
// more per frame than large ones. The checks are inline, the work out of line.
// A cache serves one engine state: the stage design goes into the state when
// the rate's values are new (see setupBlock), not at every call.
class SetupCache {
 public:
  // What follows from the sample rate alone.
  struct RateValues {
    double design[kStageB2 + 1];  // slots kStageFrequency to kStageB2 of the stage design
    double dcWeight, dcKeep;
    Divisor scale, lawDivisor;  // s and the rate law's divisor at s
  };

  double curveRate(float cutoff, float sampleRate) {
    if (cutoffKnown_ && sameFloat(cutoff, cutoff_) && sameFloat(sampleRate, cutoffRate_)) return curveRate_;
    return newCurveRate(cutoff, sampleRate);
  }
  const RateValues& forRate(float sampleRate) {
    if (rateKnown_ && sameFloat(sampleRate, rate_)) return rateValues_;
    return newRate(sampleRate);
  }
  // Whether the rate's values are newer than the design in the state, and
  // the design into both stages of the state, after which they are not.
  bool designPending() const { return designPending_; }
  void designStages(EngineState& state);

 private:
  // Bit equality: -0.0 and 0.0 are different inputs, and a NaN never matches.
  static bool sameFloat(float a, float b) {
    return __builtin_bit_cast(uint32_t, a) == __builtin_bit_cast(uint32_t, b) && a == a;
  }
  double newCurveRate(float cutoff, float sampleRate);
  const RateValues& newRate(float sampleRate);

  bool rateKnown_ = false, cutoffKnown_ = false, designPending_ = false;
  float rate_ = 0.0f, cutoff_ = 0.0f, cutoffRate_ = 0.0f;
  double curveRate_ = 0.0;
  RateValues rateValues_ = {};
};

namespace setup_detail {

inline float load(const std::atomic<float>& parameter) { return parameter.load(std::memory_order_relaxed); }

inline void moveOn(double& start, double& end, double newEnd) {
  start = end;
  end = newEnd;
}

}  // namespace setup_detail

// Moves the glide pairs on, derives their new ends from the parameters and
// designs both stages (the design stays in the state from call to call
// while the rate does, see SetupCache). Runs whatever the frame count, so
// an empty call still consumes one glide step. Inline: at one frame a call
// of its own costs more than a tenth of the whole.
inline CallSetup setupBlock(EngineState& state, const Parameters& params, float sampleRate, int32_t sampleFrames,
                            SetupCache& cache) {
  using setup_detail::load, setup_detail::moveOn;
  moveOn(state.cutoffStart, state.cutoffEnd, cache.curveRate(load(params.cutoff), sampleRate));
  moveOn(state.overStart, state.overEnd, load(params.over));
  moveOn(state.underStart, state.underEnd, load(params.under));
  moveOn(state.meltdownStart, state.meltdownEnd, load(params.meltdown));
  moveOn(state.driveStart, state.driveEnd, driveGain(load(params.drive)));
  moveOn(state.outputStart, state.outputEnd, load(params.output));

  const SetupCache::RateValues& rate = cache.forRate(sampleRate);
  if (cache.designPending()) cache.designStages(state);
  CallSetup block;
  block.dcWeight = rate.dcWeight;
  block.dcKeep = rate.dcKeep;
  block.frames = static_cast<double>(sampleFrames);
  return block;
}

}  // namespace keldarro
