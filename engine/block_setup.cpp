#include "block_setup.h"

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

BlockValues setupBlock(EngineState& state, const Parameters& params, float sampleRate,
                       int32_t sampleFrames) {
  const double s = rateScale(sampleRate);
  moveOn(state.cutoffStart, state.cutoffEnd, curveRate(load(params.cutoff), s));
  moveOn(state.overStart, state.overEnd, load(params.over));
  moveOn(state.underStart, state.underEnd, load(params.under));
  moveOn(state.meltdownStart, state.meltdownEnd, load(params.meltdown));
  moveOn(state.driveStart, state.driveEnd, driveGain(load(params.drive)));
  moveOn(state.outputStart, state.outputEnd, load(params.output));

  BlockValues block;
  block.dcWeight = kDcCoefficientAtReference / s;
  block.dcKeep = 1.0 - block.dcWeight;

  designLowpass(stageFrequency(static_cast<double>(sampleRate)), state.stageA);
  for (int slot = kStageFrequency; slot <= kStageB2; ++slot) state.stageB[slot] = state.stageA[slot];

  block.frames = static_cast<double>(sampleFrames);
  return block;
}

}  // namespace keldarro
