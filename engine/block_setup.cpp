#include "engine/block_setup.h"

#include <cmath>
#include <limits>

#include "engine/biquad_stage.h"
#include "engine/chain_math.h"

namespace keldarro {

double rateScale(float sampleRate) {
  return static_cast<double>(sampleRate) * kInverseReferenceRate;
}

double rateLawDivisor(double s) {
  const double e = kRateLawExponentAtReference - (s - 1.0) * kRateLawExponentSlope;
  const double p = chain_math::power(s, e);
  return kRateLawDivisor / p;
}

double curveRate(float cutoff, double s) {
  return curveRate(cutoff, Divisor{s, 0.0}, Divisor{rateLawDivisor(s), 0.0});
}

Divisor divisorOf(double d) {
  int exponent;
  if (d > 0.0 && d <= std::numeric_limits<double>::max() && std::frexp(d, &exponent) == 0.5) {
    const double reciprocal = std::ldexp(1.0, 1 - exponent);
    if (reciprocal >= std::numeric_limits<double>::min() && reciprocal <= std::numeric_limits<double>::max())
      return {d, reciprocal};
  }
  return {d, 0.0};
}

// The cube of a float in two multiplications: its square has at most 48
// significant bits and an exponent well inside the double range, so it is
// exact, and the one rounding of the product is then that of the exact cube,
// ties to even: chain_math::cube's bits, for every float (infinities and
// zeros of either sign included; a NaN stays a NaN). It costs a fraction of
// the general cube's, every call where the Cutoff moves.
double cubeOfFloat(float x) {
  const double d = static_cast<double>(x);
  return (d * d) * d;
}

double curveRate(float cutoff, const Divisor& s, const Divisor& lawDivisor) {
  const double c3 = dividedBy(cubeOfFloat(cutoff), s);
  double rate = dividedBy(c3, lawDivisor);
  // Written so that a NaN takes the lower bound: an infinite cutoff at a
  // rate whose power p underflows gives inf / inf. Every other value is
  // bounded as `rate < kMinCurveRate` would bound it.
  if (!(rate >= kMinCurveRate)) rate = kMinCurveRate;
  if (rate > kMaxCurveRate) rate = kMaxCurveRate;
  return rate;
}

// The power in the rate law's divisor is the dearest part of a new curve
// rate (with the cutoff moving, one every call) and depends on the sample
// rate alone: it comes with the rate's values.
double SetupCache::newCurveRate(float cutoff, float sampleRate) {
  const RateValues& rate = forRate(sampleRate);
  curveRate_ = keldarro::curveRate(cutoff, rate.scale, rate.lawDivisor);
  cutoff_ = cutoff, cutoffRate_ = sampleRate, cutoffKnown_ = true;
  return curveRate_;
}

const SetupCache::RateValues& SetupCache::newRate(float sampleRate) {
  designLowpass(stageFrequency(static_cast<double>(sampleRate)), rateValues_.design);
  rateValues_.dcWeight = kDcWeightAtReference / rateScale(sampleRate);
  rateValues_.dcKeep = 1.0 - rateValues_.dcWeight;
  const double scale = rateScale(sampleRate);
  rateValues_.scale = divisorOf(scale);
  rateValues_.lawDivisor = divisorOf(rateLawDivisor(scale));
  rate_ = sampleRate, rateKnown_ = true, designPending_ = true;
  return rateValues_;
}

void SetupCache::designStages(EngineState& state) {
  for (int slot = kStageFrequency; slot <= kStageB2; ++slot)
    state.stageA[slot] = state.stageB[slot] = rateValues_.design[slot];
  designPending_ = false;
}

}  // namespace keldarro
