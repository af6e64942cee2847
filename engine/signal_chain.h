// The per-frame chain, in the order the sound flows: input guard, glide,
// curve resampler, mix, drive, DC blocker, stage A, soft clipper, stage B,
// output gain. Every step is IEEE double with each intermediate rounded, in
// exactly the order written; reordering any sum changes the output bits. Both
// channels run side by side in the lanes of one register (see
// stereo_value.h), and the state a block works on stays in registers from its
// first frame to its last.
#pragma once

#include <cstdint>
#include <limits>

#include "biquad_stage.h"
#include "block_setup.h"
#include "chain_math.h"
#include "engine_state.h"
#include "generator.h"
#include "paired_cube.h"
#include "stereo_value.h"

namespace keldarro {

// Inputs this small (exact zeros included) are replaced by a tiny value from
// the channel's generator, so the resampler never runs on true silence.
constexpr double kInputGuardBelow = 1.18e-23;
constexpr double kInputGuardScale = 1.18e-17;
constexpr double kDcFlushBelow = 1.18e-37;
constexpr double kClipperCurve = 0.1768;

// The engine state one block works on, held in registers.
struct ChainState {
  StereoValue point1, point2, point3, point4;  // held points, newest first
  StereoValue accum;
  StereoValue dcState;
  StageHistory stageA, stageB;
  double phase;
  GeneratorPair generators;
};

KELDARRO_ALWAYS_INLINE ChainState loadChain(const EngineState& s) {
  return {pairOf(s.point1L, s.point1R), pairOf(s.point2L, s.point2R),
          pairOf(s.point3L, s.point3R), pairOf(s.point4L, s.point4R),
          pairOf(s.accumL, s.accumR),   pairOf(s.dcStateL, s.dcStateR),
          loadHistory(s.stageA),        loadHistory(s.stageB),
          s.phase,                      generatorPair(s.ditherSeedL, s.ditherSeedR)};
}

KELDARRO_ALWAYS_INLINE void storeChain(const ChainState& c, EngineState& s) {
  s.point1L = leftOf(c.point1), s.point1R = rightOf(c.point1);
  s.point2L = leftOf(c.point2), s.point2R = rightOf(c.point2);
  s.point3L = leftOf(c.point3), s.point3R = rightOf(c.point3);
  s.point4L = leftOf(c.point4), s.point4R = rightOf(c.point4);
  s.accumL = leftOf(c.accum), s.accumR = rightOf(c.accum);
  s.dcStateL = leftOf(c.dcState), s.dcStateR = rightOf(c.dcState);
  storeHistory(c.stageA, s.stageA);
  storeHistory(c.stageB, s.stageB);
  s.phase = c.phase;
  s.ditherSeedL = leftOf(c.generators);
  s.ditherSeedR = rightOf(c.generators);
}

// What stays fixed across one call: the glide pairs, two to a register, the
// DC blocker's weights and the stage coefficients.
struct BlockConstants {
  StereoValue cutoffOverStart, cutoffOverEnd;
  StereoValue underMeltdownStart, underMeltdownEnd;
  StereoValue driveOutputStart, driveOutputEnd;
  StereoValue dcWeight, dcKeep;
  StageCoefficients stages;
  double frames;
};

KELDARRO_ALWAYS_INLINE BlockConstants blockConstants(const EngineState& s, const BlockValues& b) {
  return {pairOf(s.cutoffStart, s.overStart),     pairOf(s.cutoffEnd, s.overEnd),
          pairOf(s.underStart, s.meltdownStart),  pairOf(s.underEnd, s.meltdownEnd),
          pairOf(s.driveStart, s.outputStart),    pairOf(s.driveEnd, s.outputEnd),
          both(b.dcWeight),                       both(b.dcKeep),
          coefficientsOf(s.stageA),               b.frames};
}

// A non-finite sample (from a misbehaving upstream plug-in) counts as silence,
// so one bad sample cannot poison the channel's state for the rest of the
// session; silence then gets the generator's small replacement value.
KELDARRO_ALWAYS_INLINE StereoValue guardInput(StereoValue x, GeneratorPair generators) {
  x = keepWhere(isFinite(x), x);
  const StereoMask tiny = lessThan(absOf(x), both(kInputGuardBelow));
  return select(tiny, asDoubles(generators) * both(kInputGuardScale), x);
}

// The six derived values at one frame of the call: linear from the start to
// the end value, with `remaining` frames of the call after this one, so that
// the last frame lands on the end value exactly.
struct Glided {
  double cutoff, over, under, meltdown, drive, output;
};

KELDARRO_ALWAYS_INLINE Glided glide(const BlockConstants& b, double remaining) {
  const double f = remaining / b.frames;
  const StereoValue w = both(1.0 - f), fs = both(f);
  const StereoValue co = w * b.cutoffOverEnd + fs * b.cutoffOverStart;
  const StereoValue um = w * b.underMeltdownEnd + fs * b.underMeltdownStart;
  const StereoValue dg = w * b.driveOutputEnd + fs * b.driveOutputStart;
  return {leftOf(co), rightOf(co), leftOf(um), rightOf(um), leftOf(dg), rightOf(dg)};
}

// The reach changes only when the curve rate does. A steady rate still
// wobbles between neighbouring doubles as the glide weights round, so the
// last two rates are remembered.
class CurveReachCache {
 public:
  __attribute__((always_inline)) double operator()(double c) {
    if (c == rate_[0]) return reach_[0];
    if (c == rate_[1]) return reach_[1];
    rate_[1] = rate_[0], reach_[1] = reach_[0];
    rate_[0] = c, reach_[0] = chain_math::curveReach(c);
    return reach_[0];
  }

 private:
  double rate_[2] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()};
  double reach_[2] = {0.0, 0.0};
};

// A new held point: the rate-weighted input sum, blended towards the current
// sample by the meltdown amount.
KELDARRO_ALWAYS_INLINE void takePoint(ChainState& s, StereoValue x, double meltdown) {
  s.point4 = s.point3;
  s.point3 = s.point2;
  s.point2 = s.point1;
  s.point1 = both(1.0 - meltdown) * s.accum + both(meltdown) * x;
  s.accum = both(0.0);
}

// Bernstein weights of one frame, shared by both channels.
struct CurveWeights {
  double t, q, q2, q3, t3;
};

KELDARRO_ALWAYS_INLINE CurveWeights curveWeights(double reach, double phase) {
  const double t = reach * phase;
  const double q = 1.0 - t;
  const StereoValue cubes = cubePair(pairOf(q, t));
  return {t, q, chain_math::square(q), leftOf(cubes), rightOf(cubes)};
}

// Cubic Bézier through the held points, from the oldest (t = 0) towards the
// newest (t = 1).
KELDARRO_ALWAYS_INLINE StereoValue bezier(const ChainState& s, const CurveWeights& w) {
  const StereoValue three = both(3.0), t = both(w.t);
  return ((s.point3 * three * both(w.q2) * t + both(w.q3) * s.point4) +
          s.point2 * three * both(w.q) * t * t) +
         both(w.t3) * s.point1;
}

KELDARRO_ALWAYS_INLINE StereoValue dcBlock(StereoValue& dcState, StereoValue mix, const BlockConstants& b) {
  dcState = flushBelow(dcState, kDcFlushBelow);
  dcState = b.dcKeep * dcState + mix * b.dcWeight;
  return mix - dcState;
}

KELDARRO_ALWAYS_INLINE StereoValue softClip(StereoValue y) {
  const StereoValue l = clampTo(y, -1.0, 1.0);
  return l - l * l * l * l * l * both(kClipperCurve);
}

// Absurd gains or inputs can still overflow a channel; its resampler, DC and
// stage states are cleared so that the next frame starts clean.
KELDARRO_ALWAYS_INLINE void clearOverflowedChannels(ChainState& s, StereoMask finite) {
  s.point1 = keepWhere(finite, s.point1);
  s.point2 = keepWhere(finite, s.point2);
  s.point3 = keepWhere(finite, s.point3);
  s.point4 = keepWhere(finite, s.point4);
  s.accum = keepWhere(finite, s.accum);
  s.dcState = keepWhere(finite, s.dcState);
  keepOnly(finite, s.stageA);
  keepOnly(finite, s.stageB);
}

// One frame through the chain; `remaining` frames of the call follow it.
// Returns the values the output stage receives.
KELDARRO_ALWAYS_INLINE StereoValue runChain(ChainState& s, const BlockConstants& b, CurveReachCache& reachOf,
                            double remaining, StereoValue input) {
  const StereoValue x = guardInput(input, s.generators);
  const Glided g = glide(b, remaining);
  const double reach = reachOf(g.cutoff);

  s.phase = s.phase + g.cutoff;
  s.accum = s.accum + both(g.cutoff) * x;
  if (s.phase > 1.0) {
    s.phase = s.phase - 1.0;
    takePoint(s, x, g.meltdown);
  }

  const StereoValue curve = bezier(s, curveWeights(reach, s.phase));
  StereoValue mix = (x - curve) * both(g.over) + curve * both(g.under);
  if (g.drive != 1.0) mix = mix * both(g.drive);
  const StereoValue blocked = dcBlock(s.dcState, mix, b);
  const StereoValue y = stageAStep(b.stages, s.stageA, blocked);
  StereoValue z = stageBStep(b.stages, s.stageB, softClip(y));
  if (g.output != 1.0) z = z * both(g.output);

  const StereoMask finite = isFinite(z);
  if (!allLanes(finite)) {
    clearOverflowedChannels(s, finite);
    z = keepWhere(finite, z);
  }
  return z;
}

}  // namespace keldarro
