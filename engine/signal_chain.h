// The per-frame chain, in the order the sound flows: input guard, glide,
// curve resampler, mix, drive, DC blocker, stage A, soft clipper, stage B,
// output gain. Every step is IEEE double with each intermediate rounded, in
// exactly the order written; reordering any sum changes the output bits.
#pragma once

#include <cmath>
#include <cstdint>

#include "biquad_stage.h"
#include "block_setup.h"
#include "chain_math.h"
#include "engine_state.h"

namespace keldarro {

// Inputs this small (exact zeros included) are replaced by a tiny value from
// the channel's generator, so the resampler never runs on true silence.
constexpr double kInputGuardBelow = 1.18e-23;
constexpr double kInputGuardScale = 1.18e-17;
constexpr double kDcFlushBelow = 1.18e-37;
constexpr double kClipperCurve = 0.1768;

// The six derived values at one frame of the call.
struct Glided {
  double cutoff, over, under, meltdown, drive, output;
};

// One channel's part of the engine state.
struct ChannelState {
  double& point1;
  double& point2;
  double& point3;
  double& point4;
  double& accum;
  double& dcState;
  StageSlots slots;
};

inline ChannelState leftChannel(EngineState& s) {
  return {s.point1L, s.point2L, s.point3L, s.point4L, s.accumL, s.dcStateL, kLeftSlots};
}
inline ChannelState rightChannel(EngineState& s) {
  return {s.point1R, s.point2R, s.point3R, s.point4R, s.accumR, s.dcStateR, kRightSlots};
}

// A non-finite sample (from a misbehaving upstream plug-in) counts as silence,
// so one bad sample cannot poison the channel's state for the rest of the
// session; silence then gets the generator's small replacement value.
inline double guardInput(double x, uint32_t generator) {
  if (!std::isfinite(x)) x = 0.0;
  if (std::fabs(x) < kInputGuardBelow) x = static_cast<double>(generator) * kInputGuardScale;
  return x;
}

// Linear interpolation from the start to the end value; `remaining` frames of
// the call follow this one, so the last frame lands on the end value exactly.
inline double glideValue(double start, double end, double f, double w) { return w * end + f * start; }

inline Glided glide(const EngineState& s, double remaining, double frames) {
  const double f = remaining / frames;
  const double w = 1.0 - f;
  return {glideValue(s.cutoffStart, s.cutoffEnd, f, w),
          glideValue(s.overStart, s.overEnd, f, w),
          glideValue(s.underStart, s.underEnd, f, w),
          glideValue(s.meltdownStart, s.meltdownEnd, f, w),
          glideValue(s.driveStart, s.driveEnd, f, w),
          glideValue(s.outputStart, s.outputEnd, f, w)};
}

// How far along the curve the phase reaches: 1 − h^(1/h) with h = c/2.
inline double curveReach(double c) {
  const double h = c * 0.5;
  return 1.0 - chain_math::power(h, 1.0 / h);
}

// The new held point: the rate-weighted input sum, blended towards the
// current sample by the meltdown amount.
inline void takePoint(ChannelState ch, double x, double meltdown) {
  ch.point4 = ch.point3;
  ch.point3 = ch.point2;
  ch.point2 = ch.point1;
  ch.point1 = (1.0 - meltdown) * ch.accum + meltdown * x;
  ch.accum = 0.0;
}

// Bernstein weights shared by both channels at one frame.
struct CurveWeights {
  double t, q, q2, q3, t3;
};

inline CurveWeights curveWeights(double reach, double phase) {
  const double t = reach * phase;
  const double q = 1.0 - t;
  return {t, q, chain_math::square(q), chain_math::cube(q), chain_math::cube(t)};
}

// Cubic Bézier through the held points, from the oldest (t = 0) to the newest.
inline double bezier(const ChannelState& ch, const CurveWeights& w) {
  return ((ch.point3 * 3.0 * w.q2 * w.t + w.q3 * ch.point4) + ch.point2 * 3.0 * w.q * w.t * w.t) +
         w.t3 * ch.point1;
}

inline double dcBlock(double& dcState, double mix, const BlockValues& b) {
  if (std::fabs(dcState) < kDcFlushBelow) dcState = 0.0;
  dcState = b.dcKeep * dcState + mix * b.dcWeight;
  return mix - dcState;
}

inline double softClip(double y) {
  double l = y;
  if (l > 1.0) l = 1.0;
  if (l < -1.0) l = -1.0;
  return l - l * l * l * l * l * kClipperCurve;
}

// Absurd gains or inputs can still overflow a channel; its resampler, DC and
// stage states are cleared so that the next frame starts clean.
inline void clearChannel(EngineState& s, ChannelState ch) {
  ch.point1 = ch.point2 = ch.point3 = ch.point4 = 0.0;
  ch.accum = 0.0;
  ch.dcState = 0.0;
  clearStageChannel(s.stageA, ch.slots);
  clearStageChannel(s.stageB, ch.slots);
}

// Everything after the resampler for one channel: curve, mix, drive, DC
// blocker, stage A, clipper, stage B and output gain.
inline double shapeChannel(EngineState& s, ChannelState ch, double x, const CurveWeights& w,
                           const Glided& g, const BlockValues& b) {
  const double curve = bezier(ch, w);
  double mix = (x - curve) * g.over + curve * g.under;
  if (g.drive != 1.0) mix = mix * g.drive;
  const double blocked = dcBlock(ch.dcState, mix, b);
  const double y = stageAStep(s.stageA, ch.slots, blocked);
  double z = stageBStep(s.stageB, ch.slots, softClip(y));
  if (g.output != 1.0) z = z * g.output;
  if (!std::isfinite(z)) {
    clearChannel(s, ch);
    z = 0.0;
  }
  return z;
}

struct StereoValue {
  double left, right;
};

// One frame through the chain; `remaining` frames of the call follow it.
inline StereoValue runChain(EngineState& s, const BlockValues& b, double remaining, double inL,
                            double inR) {
  const double xL = guardInput(inL, s.ditherSeedL);
  const double xR = guardInput(inR, s.ditherSeedR);
  const Glided g = glide(s, remaining, b.frames);
  const double reach = curveReach(g.cutoff);

  ChannelState left = leftChannel(s);
  ChannelState right = rightChannel(s);
  s.phase = s.phase + g.cutoff;
  left.accum = left.accum + g.cutoff * xL;
  right.accum = right.accum + g.cutoff * xR;
  if (s.phase > 1.0) {
    s.phase = s.phase - 1.0;
    takePoint(left, xL, g.meltdown);
    takePoint(right, xR, g.meltdown);
  }

  const CurveWeights w = curveWeights(reach, s.phase);
  const double zL = shapeChannel(s, left, xL, w, g, b);
  const double zR = shapeChannel(s, right, xR, w, g, b);
  return {zL, zR};
}

}  // namespace keldarro
