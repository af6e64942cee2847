#include "block_setup.h"

#include <cstring>

#include "biquad_stage.h"
#include "chain_math.h"

namespace keldarro {

namespace {

float load(const std::atomic<float>& parameter) {
  return parameter.load(std::memory_order_relaxed);
}

void moveOn(double& start, double& end, double newEnd) {
  start = end;
  end = newEnd;
}

// Bit equality: -0.0 and 0.0 are different inputs, and a NaN never matches.
bool sameFloat(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0 && a == a; }

}  // namespace

double rateScale(float sampleRate) {
  return static_cast<double>(sampleRate) * kInverseReferenceRate;
}

double curveRate(float cutoff, double s) {
  const double c3 = chain_math::cube(static_cast<double>(cutoff)) / s;
  const double e = 0.5 - (s - 1.0) * 0.0375;
  const double p = chain_math::power(s, e);
  double rate = c3 / (2.0 / p);
  if (rate < kMinCurveRate) rate = kMinCurveRate;
  if (rate > kMaxCurveRate) rate = kMaxCurveRate;
  return rate;
}

double driveGain(float drive) {
  double g = static_cast<double>(drive) * 10.0;
  g = g * g;
  g = g * g;
  return g;
}

double SetupCache::curveRate(float cutoff, float sampleRate) {
  if (!cutoffKnown_ || !sameFloat(cutoff, cutoff_) || !sameFloat(sampleRate, cutoffRate_)) {
    curveRate_ = keldarro::curveRate(cutoff, rateScale(sampleRate));
    cutoff_ = cutoff, cutoffRate_ = sampleRate, cutoffKnown_ = true;
  }
  return curveRate_;
}

const double* SetupCache::stageDesign(float sampleRate) {
  if (!rateKnown_ || !sameFloat(sampleRate, rate_)) {
    designLowpass(stageFrequency(static_cast<double>(sampleRate)), design_);
    rate_ = sampleRate, rateKnown_ = true;
  }
  return design_;
}

BlockValues setupBlock(EngineState& state, const Parameters& params, float sampleRate,
                       int32_t sampleFrames, SetupCache& cache) {
  const double s = rateScale(sampleRate);
  moveOn(state.cutoffStart, state.cutoffEnd, cache.curveRate(load(params.cutoff), sampleRate));
  moveOn(state.overStart, state.overEnd, load(params.over));
  moveOn(state.underStart, state.underEnd, load(params.under));
  moveOn(state.meltdownStart, state.meltdownEnd, load(params.meltdown));
  moveOn(state.driveStart, state.driveEnd, driveGain(load(params.drive)));
  moveOn(state.outputStart, state.outputEnd, load(params.output));

  BlockValues block;
  block.dcWeight = kDcCoefficientAtReference / s;
  block.dcKeep = 1.0 - block.dcWeight;

  const double* design = cache.stageDesign(sampleRate);
  for (int slot = kStageFrequency; slot <= kStageB2; ++slot) state.stageA[slot] = state.stageB[slot] = design[slot];

  block.frames = static_cast<double>(sampleFrames);
  return block;
}

}  // namespace keldarro
