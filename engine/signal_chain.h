// The per-frame chain, in the order the sound flows: input guard, glide,
// curve resampler, mix, drive, DC blocker, stage A, soft clipper, stage B,
// output gain. Every step is IEEE double with each intermediate rounded, in
// exactly the order written; reordering any sum changes the output bits. Both
// channels run side by side in the lanes of one register (see
// stereo_value.h). The engine takes a block through in runs of frames and in
// passes over each run (see engine.cpp); the steps here are those passes'.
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

// The reach changes only when the curve rate does. A steady rate still
// wobbles between neighbouring doubles as the glide weights round (up to
// three of them for some rates), so the last four rates are remembered.
class CurveReachCache {
 public:
  __attribute__((always_inline)) double operator()(double c) {
    if (c == rate_[0]) return reach_[0];
    if (c == rate_[1]) return reach_[1];
    if (c == rate_[2]) return reach_[2];
    if (c == rate_[3]) return reach_[3];
    for (int i = kSize - 1; i > 0; --i) rate_[i] = rate_[i - 1], reach_[i] = reach_[i - 1];
    rate_[0] = c, reach_[0] = chain_math::curveReach(c);
    return reach_[0];
  }

 private:
  static constexpr int kSize = 4;
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  double rate_[kSize] = {kNone, kNone, kNone, kNone};
  double reach_[kSize] = {0.0, 0.0, 0.0, 0.0};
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

// Bernstein weights of one frame, shared by both channels and so the same
// in both lanes.
struct CurveWeights {
  StereoValue t, q, q2, q3, t3;
};

// Cubic Bézier through the held points, from the oldest (t = 0) towards the
// newest (t = 1).
KELDARRO_ALWAYS_INLINE StereoValue bezier(const ChainState& s, const CurveWeights& w) {
  const StereoValue three = both(3.0);
  return ((s.point3 * three * w.q2 * w.t + w.q3 * s.point4) + s.point2 * three * w.q * w.t * w.t) +
         w.t3 * s.point1;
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

// What a frame needs that does not depend on the signal: the glided values,
// the phase step with its take flag and the curve weights. Worked out for a
// run of frames ahead of the signal so that the signal pass keeps its state in
// registers. Values the signal pass multiplies both lanes by are stored in
// both lanes already.
struct FrameControl {
  StereoValue cutoff, over, under, drive, output;
  CurveWeights curve;
  double meltdown;
  bool take;
};

// The curve weights of two frames, from t and q and their cubes.
KELDARRO_ALWAYS_INLINE void storeCurveWeights(FrameControl& k0, FrameControl& k1, StereoValue t, StereoValue q,
                                              StereoValue q3, StereoValue t3) {
  const StereoValue q2 = q * q;
  k0.curve.t = {_mm_unpacklo_pd(t.v, t.v)}, k1.curve.t = {_mm_unpackhi_pd(t.v, t.v)};
  k0.curve.q = {_mm_unpacklo_pd(q.v, q.v)}, k1.curve.q = {_mm_unpackhi_pd(q.v, q.v)};
  k0.curve.q2 = {_mm_unpacklo_pd(q2.v, q2.v)}, k1.curve.q2 = {_mm_unpackhi_pd(q2.v, q2.v)};
  k0.curve.q3 = {_mm_unpacklo_pd(q3.v, q3.v)}, k1.curve.q3 = {_mm_unpackhi_pd(q3.v, q3.v)};
  k0.curve.t3 = {_mm_unpacklo_pd(t3.v, t3.v)}, k1.curve.t3 = {_mm_unpackhi_pd(t3.v, t3.v)};
}

// The curve weights of a run with fused cubes, for CPUs with AVX and FMA
// only. A call of its own because everything the fused cube is inlined into
// must be compiled for those instructions; one call per run costs nothing.
__attribute__((noinline, target("avx,fma"))) inline void fusedCurveWeights(const double* ts,
                                                                           FrameControl* frames,
                                                                           int32_t count) {
  for (int32_t j = 0; j < count; j += 2) {
    const StereoValue t = loadPair(&ts[j]);
    const StereoValue q = both(1.0) - t;
    storeCurveWeights(frames[j], frames[j + 1], t, q, fusedCubePair(q), fusedCubePair(t));
  }
}

// The control values of a run of frames, in three passes whose frames do not
// wait for each other except for the phase step: the glide and the cubes go
// two frames to a register (each lane the same operations as one frame
// alone), and only the phase recurrence runs frame after frame.
template <int32_t kRun>
struct ControlRun {
  FrameControl frames[kRun];
  double cutoff[kRun + 1];
  double t[kRun + 1];
};

template <bool kFusedCubes = false, int32_t kRun>
KELDARRO_ALWAYS_INLINE void controlRun(ControlRun<kRun>& run, double& phase, const BlockConstants& b,
                                       CurveReachCache& reachOf, double firstRemaining, int32_t count) {
  // Glided values, two frames at a time: linear from the start to the end
  // value with `remaining` frames of the call after the frame, so that the
  // last frame lands on the end value exactly. An odd run computes one frame
  // past its end, which nobody reads.
  StereoValue remaining = pairOf(firstRemaining, firstRemaining - 1.0);
  const StereoValue two = both(2.0), one = both(1.0), frames = both(b.frames);
  const StereoValue cutoffEnd = both(leftOf(b.cutoffOverEnd)), cutoffStart = both(leftOf(b.cutoffOverStart));
  const StereoValue overEnd = both(rightOf(b.cutoffOverEnd)), overStart = both(rightOf(b.cutoffOverStart));
  const StereoValue underEnd = both(leftOf(b.underMeltdownEnd)), underStart = both(leftOf(b.underMeltdownStart));
  const StereoValue meltEnd = both(rightOf(b.underMeltdownEnd)), meltStart = both(rightOf(b.underMeltdownStart));
  const StereoValue driveEnd = both(leftOf(b.driveOutputEnd)), driveStart = both(leftOf(b.driveOutputStart));
  const StereoValue outEnd = both(rightOf(b.driveOutputEnd)), outStart = both(rightOf(b.driveOutputStart));
  for (int32_t j = 0; j < count; j += 2) {
    const StereoValue f = remaining / frames;
    const StereoValue w = one - f;
    remaining = remaining - two;
    FrameControl& k0 = run.frames[j];
    FrameControl& k1 = run.frames[j + 1];
    const StereoValue c = w * cutoffEnd + f * cutoffStart;
    storePair(&run.cutoff[j], c);
    k0.cutoff = {_mm_unpacklo_pd(c.v, c.v)}, k1.cutoff = {_mm_unpackhi_pd(c.v, c.v)};
    const StereoValue o = w * overEnd + f * overStart;
    k0.over = {_mm_unpacklo_pd(o.v, o.v)}, k1.over = {_mm_unpackhi_pd(o.v, o.v)};
    const StereoValue u = w * underEnd + f * underStart;
    k0.under = {_mm_unpacklo_pd(u.v, u.v)}, k1.under = {_mm_unpackhi_pd(u.v, u.v)};
    const StereoValue m = w * meltEnd + f * meltStart;
    k0.meltdown = leftOf(m), k1.meltdown = rightOf(m);
    const StereoValue d = w * driveEnd + f * driveStart;
    k0.drive = {_mm_unpacklo_pd(d.v, d.v)}, k1.drive = {_mm_unpackhi_pd(d.v, d.v)};
    const StereoValue g = w * outEnd + f * outStart;
    k0.output = {_mm_unpacklo_pd(g.v, g.v)}, k1.output = {_mm_unpackhi_pd(g.v, g.v)};
  }

  // The phase step. Subtracting +0.0 leaves every double as it is, so the
  // wrap needs no branch.
  __m128d p = _mm_set_sd(phase);
  const __m128d unit = _mm_set_sd(1.0);
  for (int32_t j = 0; j < count; ++j) {
    const double c = run.cutoff[j];
    const double reach = reachOf(c);
    p = _mm_add_sd(p, _mm_set_sd(c));
    const __m128d wraps = _mm_cmpgt_sd(p, unit);
    p = _mm_sub_sd(p, _mm_and_pd(wraps, unit));
    run.frames[j].take = (_mm_movemask_pd(wraps) & 1) != 0;
    run.t[j] = reach * _mm_cvtsd_f64(p);
  }
  phase = _mm_cvtsd_f64(p);
  run.t[count] = 0.5;

  // The curve weights, two frames at a time.
  if constexpr (kFusedCubes) {
    fusedCurveWeights(run.t, run.frames, count);
  } else {
    for (int32_t j = 0; j < count; j += 2) {
      const StereoValue t = loadPair(&run.t[j]);
      const StereoValue q = both(1.0) - t;
      storeCurveWeights(run.frames[j], run.frames[j + 1], t, q, cubePair(q), cubePair(t));
    }
  }
}

// The resampler's state step of one frame on its guarded input.
KELDARRO_ALWAYS_INLINE void resampleStep(ChainState& s, const FrameControl& k, StereoValue x) {
  s.accum = s.accum + k.cutoff * x;
  if (k.take) takePoint(s, x, k.meltdown);
}

// The first half of a frame: the resampler's step, the curve, the mix and
// the drive. Returns what the DC blocker receives.
KELDARRO_ALWAYS_INLINE StereoValue resampleAndMix(ChainState& s, const FrameControl& k, StereoValue x) {
  resampleStep(s, k, x);
  const StereoValue curve = bezier(s, k.curve);
  StereoValue mix = (x - curve) * k.over + curve * k.under;
  if (leftOf(k.drive) != 1.0) mix = mix * k.drive;
  return mix;
}

// Then the DC blocker and stage A: what the soft clipper receives.
KELDARRO_ALWAYS_INLINE StereoValue blockAndStageA(ChainState& s, const BlockConstants& b, StereoValue mix) {
  return stageAStep(b.stages, s.stageA, dcBlock(s.dcState, mix, b));
}

// Last the soft clipper, stage B and the output gain: the values the output
// stage receives unless they overflowed.
KELDARRO_ALWAYS_INLINE StereoValue clipAndStageB(ChainState& s, const BlockConstants& b, const FrameControl& k,
                                                 StereoValue y) {
  StereoValue z = stageBStep(b.stages, s.stageB, softClip(y));
  if (leftOf(k.output) != 1.0) z = z * k.output;
  return z;
}

}  // namespace keldarro
