#include "engine/block_setup.h"

#include "engine/biquad_stage.h"
#include "engine/chain_math.h"

namespace keldarro {

namespace {

float load(const std::atomic<float>& parameter) {
  return parameter.load(std::memory_order_relaxed);
}

void moveOn(double& start, double& end, double newEnd) {
  start = end;
  end = newEnd;
}

}  // namespace

double rateScale(float sampleRate) {
  return static_cast<double>(sampleRate) * kInverseReferenceRate;
}

double rateLawDivisor(double s) {
  const double e = kRateLawExponentAtReference - (s - 1.0) * kRateLawExponentSlope;
  const double p = chain_math::power(s, e);
  return kRateLawDivisor / p;
}

double curveRate(float cutoff, double s) { return curveRate(cutoff, s, rateLawDivisor(s)); }

double curveRate(float cutoff, double s, double lawDivisor) {
  const double c3 = chain_math::cube(static_cast<double>(cutoff)) / s;
  double rate = c3 / lawDivisor;
  // Written so that a NaN takes the lower bound: an infinite cutoff at a
  // rate whose power p underflows gives inf / inf. Every other value is
  // bounded as `rate < kMinCurveRate` would bound it.
  if (!(rate >= kMinCurveRate)) rate = kMinCurveRate;
  if (rate > kMaxCurveRate) rate = kMaxCurveRate;
  return rate;
}

double driveGain(float drive) {
  double g = static_cast<double>(drive) * kDriveScale;
  g = g * g;
  g = g * g;
  return g;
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
  rateValues_.scale = rateScale(sampleRate);
  rateValues_.lawDivisor = rateLawDivisor(rateValues_.scale);
  rate_ = sampleRate, rateKnown_ = true;
  return rateValues_;
}

CallSetup setupBlock(EngineState& state, const Parameters& params, float sampleRate,
                       int32_t sampleFrames, SetupCache& cache) {
  moveOn(state.cutoffStart, state.cutoffEnd, cache.curveRate(load(params.cutoff), sampleRate));
  moveOn(state.overStart, state.overEnd, load(params.over));
  moveOn(state.underStart, state.underEnd, load(params.under));
  moveOn(state.meltdownStart, state.meltdownEnd, load(params.meltdown));
  moveOn(state.driveStart, state.driveEnd, driveGain(load(params.drive)));
  moveOn(state.outputStart, state.outputEnd, load(params.output));

  const SetupCache::RateValues& rate = cache.forRate(sampleRate);
  CallSetup block;
  block.dcWeight = rate.dcWeight;
  block.dcKeep = rate.dcKeep;
  for (int slot = kStageFrequency; slot <= kStageB2; ++slot)
    state.stageA[slot] = state.stageB[slot] = rate.design[slot];

  block.frames = static_cast<double>(sampleFrames);
  return block;
}

}  // namespace keldarro
