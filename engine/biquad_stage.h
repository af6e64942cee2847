// The two fixed lowpass stages: their shared design and one filter step for
// each. Stage A and stage B sum their feed-forward terms in different orders;
// both orders are part of the sound and must stay as they are.
#pragma once

#include <cmath>

#include "chain_math.h"
#include "engine_state.h"

namespace keldarro {

constexpr double kStageCornerHz = 15500.0;
constexpr double kStageQuality = 0.935;
constexpr double kPi = 3.141592653589793;
// At 31 kHz and below the corner reaches Nyquist and the prewarped design
// blows up or turns unstable; such rates get a corner at 45 % of the rate.
constexpr double kHighestStageFrequency = 0.5;
constexpr double kFallbackStageFrequency = 0.45;

// Outputs this small are stored and passed on as 0, so that silence never
// leaves the recursion ringing in subnormal numbers.
constexpr double kStageFlushBelow = 1.18e-37;

// The four state slots of one channel in a stage array.
struct StageSlots {
  int in1, in2, out1, out2;
};
constexpr StageSlots kLeftSlots{kStageInL1, kStageInL2, kStageOutL1, kStageOutL2};
constexpr StageSlots kRightSlots{kStageInR1, kStageInR2, kStageOutR1, kStageOutR2};

// The stage frequency as a fraction of the sample rate.
inline double stageFrequency(double sampleRate) {
  const double f = kStageCornerHz / sampleRate;
  return f >= kHighestStageFrequency ? kFallbackStageFrequency : f;
}

// Bilinear-transform lowpass with tangent prewarping; writes slots 0 to 6.
inline void designLowpass(double frequency, double* stage) {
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

inline double flushTiny(double y) { return std::fabs(y) < kStageFlushBelow ? 0.0 : y; }

inline void shiftStageHistory(double* stage, const StageSlots& s, double in, double out) {
  stage[s.in2] = stage[s.in1];
  stage[s.in1] = in;
  stage[s.out2] = stage[s.out1];
  stage[s.out1] = out;
}

// Stage A on the DC-blocked value; its history keeps the unclipped output.
inline double stageAStep(double* stage, const StageSlots& s, double v) {
  double y = ((stage[kStageA1] * stage[s.in1] + stage[kStageA0] * v) +
              stage[kStageA2] * stage[s.in2]) -
             stage[kStageB1] * stage[s.out1] - stage[kStageB2] * stage[s.out2];
  y = flushTiny(y);
  shiftStageHistory(stage, s, v, y);
  return y;
}

// Stage B on the clipped value; its input history holds clipped values.
inline double stageBStep(double* stage, const StageSlots& s, double sc) {
  double z = ((stage[kStageA0] * sc + stage[kStageA1] * stage[s.in1]) +
              stage[kStageA2] * stage[s.in2]) -
             stage[kStageB1] * stage[s.out1] - stage[kStageB2] * stage[s.out2];
  z = flushTiny(z);
  shiftStageHistory(stage, s, sc, z);
  return z;
}

// Clears one channel's four state slots.
inline void clearStageChannel(double* stage, const StageSlots& s) {
  stage[s.in1] = stage[s.in2] = stage[s.out1] = stage[s.out2] = 0.0;
}

}  // namespace keldarro
