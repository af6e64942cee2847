// The per-frame chain, in the order the sound flows: input guard, glide,
// curve resampler, mix, drive, DC blocker, stage A, soft clipper, stage B,
// output gain. Every step is IEEE double with each intermediate rounded, in
// exactly the order written; reordering any sum changes the output bits. Both
// channels run side by side in the lanes of one register (see
// stereo_value.h). The engine takes a block through in runs of frames and in
// passes over each run (see engine.cpp); the steps here are those passes'.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>

#include "engine/biquad_stage.h"
#include "engine/block_setup.h"
#include "engine/chain_math.h"
#include "engine/engine_state.h"
#include "engine/generator.h"
#include "engine/glide_cache.h"
#include "engine/paired_cube.h"
#include "engine/soft_clipper.h"
#include "engine/sound_constants.h"
#include "engine/stereo_value.h"

namespace keldarro {

// The engine state one block works on, held in registers.
struct ChainState {
  StereoValue point1, point2, point3, point4;  // held points, newest first
  // point2 · 3 and point3 · 3, the curve's first products, which change only
  // when a point is taken.
  StereoValue tripled2, tripled3;
  StereoValue accum;
  StereoValue dcState;
  StageHistory stageA, stageB;
  double phase;
  GeneratorPair generators;
};

// A copy of the state, value by value: the compiler's own copy of so large a
// struct is a string move, whose start-up costs more than the copy.
KELDARRO_ALWAYS_INLINE void copyHistory(const StageHistory& from, StageHistory& to) {
  to.in1 = from.in1, to.in2 = from.in2, to.out1 = from.out1, to.out2 = from.out2;
}

KELDARRO_ALWAYS_INLINE void copyChain(const ChainState& from, ChainState& to) {
  to.point1 = from.point1, to.point2 = from.point2, to.point3 = from.point3, to.point4 = from.point4;
  to.tripled2 = from.tripled2, to.tripled3 = from.tripled3;
  to.accum = from.accum, to.dcState = from.dcState;
  copyHistory(from.stageA, to.stageA);
  copyHistory(from.stageB, to.stageB);
  to.phase = from.phase;
  to.generators = from.generators;
}

// The state keeps each left value just before its right one, so each pair
// moves with one load or store.
KELDARRO_ALWAYS_INLINE StereoValue loadPair(const double& left) { return {_mm_loadu_pd(&left)}; }
#define KELDARRO_RIGHT_AFTER_LEFT(name) \
  (offsetof(EngineState, name##R) == offsetof(EngineState, name##L) + sizeof(double))
static_assert(KELDARRO_RIGHT_AFTER_LEFT(point1) && KELDARRO_RIGHT_AFTER_LEFT(point2) &&
                  KELDARRO_RIGHT_AFTER_LEFT(point3) && KELDARRO_RIGHT_AFTER_LEFT(point4) &&
                  KELDARRO_RIGHT_AFTER_LEFT(accum) && KELDARRO_RIGHT_AFTER_LEFT(dcState),
              "each right value follows its left one");
#undef KELDARRO_RIGHT_AFTER_LEFT

KELDARRO_ALWAYS_INLINE ChainState loadChain(const EngineState& s) {
  const StereoValue point2 = loadPair(s.point2L), point3 = loadPair(s.point3L);
  return {loadPair(s.point1L),
          point2,
          point3,
          loadPair(s.point4L),
          point2 * both(kCurveTriple),
          point3 * both(kCurveTriple),
          loadPair(s.accumL),
          loadPair(s.dcStateL),
          loadHistory(s.stageA),
          loadHistory(s.stageB),
          s.phase,
          generatorPair(s.generatorL, s.generatorR)};
}

KELDARRO_ALWAYS_INLINE void storeChain(const ChainState& c, EngineState& s) {
  storePair(&s.point1L, c.point1);
  storePair(&s.point2L, c.point2);
  storePair(&s.point3L, c.point3);
  storePair(&s.point4L, c.point4);
  storePair(&s.accumL, c.accum);
  storePair(&s.dcStateL, c.dcState);
  storeHistory(c.stageA, s.stageA);
  storeHistory(c.stageB, s.stageB);
  s.phase = c.phase;
  s.generatorL = leftOf(c.generators);
  s.generatorR = rightOf(c.generators);
}

// What stays fixed across one call: the DC blocker's weights, the stage
// coefficients and the frame count, and the engine state that holds the
// glide pairs.
struct BlockConstants {
  StereoValue dcWeight, dcKeep;
  StageCoefficients stages;
  double frames;
  const EngineState* state;
};

KELDARRO_ALWAYS_INLINE BlockConstants blockConstants(const EngineState& s, const BlockValues& b) {
  return {both(b.dcWeight), both(b.dcKeep), coefficientsOf(s.stageA), b.frames, &s};
}

// A non-finite sample (from a misbehaving upstream plug-in) counts as silence,
// so one bad sample cannot poison the channel's state for the rest of the
// session; silence then gets the generator's small replacement value.
KELDARRO_ALWAYS_INLINE StereoValue guardUnusualInput(StereoValue x, GeneratorPair generators) {
  x = keepWhere(isFinite(x), x);
  const StereoMask tiny = lessThan(absOf(x), both(kInputGuardBelow));
  return select(tiny, asDoubles(generators) * both(kInputGuardScale), x);
}

// Music is neither tiny nor non-finite: all ones in the lanes of `x` that
// are music. Each constant is the second operand of its comparison, where
// the VEX encoding can read it from memory.
KELDARRO_ALWAYS_INLINE __m128d musicLanes(__m128d x) {
  const __m128d a = absOf({x}).v;
  return _mm_and_pd(_mm_cmpge_pd(a, _mm_set1_pd(kInputGuardBelow)),
                    _mm_cmplt_pd(a, _mm_set1_pd(std::numeric_limits<double>::infinity())));
}

KELDARRO_ALWAYS_INLINE bool isMusic(StereoValue x) { return _mm_movemask_pd(musicLanes(x.v)) == 3; }

// One test for both lanes passes music through; silence and bad samples take
// the full guard.
KELDARRO_ALWAYS_INLINE StereoValue guardInput(StereoValue x, GeneratorPair generators) {
  if (isMusic(x)) return x;
  return guardUnusualInput(x, generators);
}

// The smallest float that guardInput lets through: a float input is music
// exactly where its magnitude is at least this and finite.
constexpr float kInputGuardBelowFloat = 0x1.c87d8cp-77f;
static_assert(static_cast<double>(kInputGuardBelowFloat) >= kInputGuardBelow &&
                  static_cast<double>(0x1.c87d8ap-77f) < kInputGuardBelow,
              "the float guard must pass the very floats the double guard passes");

// The correctly rounded functions of the control pass: the curve weights'
// cubes of two frames, q³ and t³, and the curve reach. With SSE2, two paired
// cubes; with AVX and fused multiply-adds, one four-lane cube and the fused
// reach. Either gives the same values. The fused cubes are not forced
// inline: the control pass is compiled without those instructions on its own
// and takes them only once inlined into the code for CPUs that have them,
// which then inlines this as well (see engine.cpp).
struct BaselineMath : LogicalPick {
  // The guard pass steps its generator chains two to a register.
  static constexpr bool kWideChains = false;
  // The cubes in two halves: the candidates and their remainders (eight
  // doubles at `parts`), then the rounding test on them.
  KELDARRO_ALWAYS_INLINE void cubeCandidates(StereoValue q, StereoValue t, double* parts) const {
    const paired_cube_detail::Pair cq = cubeCandidatePair(q), ct = cubeCandidatePair(t);
    storePair(parts, cq.hi), storePair(parts + 2, ct.hi), storePair(parts + 4, cq.lo), storePair(parts + 6, ct.lo);
  }
  KELDARRO_ALWAYS_INLINE void settleCubes(StereoValue q, StereoValue t, const double* parts, StereoValue& q3,
                                          StereoValue& t3) const {
    q3 = settleCubePair(q, {{_mm_loadu_pd(parts)}, {_mm_loadu_pd(parts + 4)}});
    t3 = settleCubePair(t, {{_mm_loadu_pd(parts + 2)}, {_mm_loadu_pd(parts + 6)}});
  }
  static double curveReach(double c) { return chain_math::curveReach(c); }
  static void curveReachPair(double c0, double c1, double& reach0, double& reach1) {
    chain_math::curveReachPair(c0, c1, reach0, reach1);
  }
};
struct FusedMath {
  // The guard pass steps its generator chains four to a register (see
  // guard_pass.h).
  static constexpr bool kWideChains = true;
  __attribute__((target("avx,fma"))) inline void cubeCandidates(StereoValue q, StereoValue t, double* parts) const {
    const FusedCandidate c = fusedCubeCandidate(_mm256_set_m128d(t.v, q.v));
    _mm256_storeu_pd(parts, c.h);
    _mm256_storeu_pd(parts + 4, c.l);
  }
  __attribute__((target("avx,fma"))) inline void settleCubes(StereoValue q, StereoValue t, const double* parts,
                                                             StereoValue& q3, StereoValue& t3) const {
    const __m256d cubes =
        fusedSettleQuad(_mm256_set_m128d(t.v, q.v), {_mm256_loadu_pd(parts), _mm256_loadu_pd(parts + 4)});
    q3 = {_mm256_castpd256_pd128(cubes)};
    t3 = {_mm256_extractf128_pd(cubes, 1)};
  }
  static double curveReach(double c) { return chain_math::curveReachFused(c); }
  static void curveReachPair(double c0, double c1, double& reach0, double& reach1) {
    chain_math::curveReachPairFused(c0, c1, reach0, reach1);
  }
  // One blend instead of three logical operations; the masks are all ones or
  // all zeros, so the blend's sign-bit rule picks the same lanes.
  __attribute__((target("avx,fma"))) static inline __m128d pick(__m128d mask, __m128d ifSet, __m128d otherwise) {
    return _mm_blendv_pd(otherwise, ifSet, mask);
  }
};

// Up to this curve rate the reach is exactly 1.0 (see math::kReachSaturation;
// halving the rate is exact).
constexpr double kSaturatedRate = 2.0 * math::kReachSaturation;

// The reach changes only when the curve rate does. A steady rate still
// wobbles between neighbouring doubles as the glide weights round (up to
// three of them for some rates), so four rates are remembered, each in the
// slot its two lowest bits choose: neighbouring doubles never share one, and
// the lookup is a single comparison whose outcome stays the same from frame
// to frame (always held while the rate is steady, never while it glides).
template <typename Math = BaselineMath>
class CurveReachCache {
 public:
  KELDARRO_ALWAYS_INLINE double operator()(double c) {
    if (c <= kSaturatedRate) return 1.0;
    const int slot = slotOf(c);
    return rate_[slot] == c ? reach_[slot] : remember(c, slot);
  }

  // Two frames' reaches. Where the rate glides both are new, and working
  // them out side by side takes little more than one.
  KELDARRO_ALWAYS_INLINE void pair(double c0, double c1, double& reach0, double& reach1) {
    if (c0 <= kSaturatedRate && c1 <= kSaturatedRate) {
      reach0 = reach1 = 1.0;
      return;
    }
    const int slot0 = slotOf(c0), slot1 = slotOf(c1);
    if (rate_[slot0] == c0 && rate_[slot1] == c1) {
      reach0 = reach_[slot0];
      reach1 = reach_[slot1];
      return;
    }
    rememberPair(c0, c1, reach0, reach1);
  }

 private:
  static KELDARRO_ALWAYS_INLINE int slotOf(double c) {
    return _mm_cvtsi128_si32(_mm_castpd_si128(_mm_set_sd(c))) & (kSize - 1);
  }

  __attribute__((noinline)) double remember(double c, int slot) {
    rate_[slot] = c;
    reach_[slot] = Math::curveReach(c);
    return reach_[slot];
  }

  __attribute__((noinline)) void rememberPair(double c0, double c1, double& reach0, double& reach1) {
    const int slot0 = slotOf(c0), slot1 = slotOf(c1);
    const bool new0 = c0 > kSaturatedRate && rate_[slot0] != c0;
    const bool new1 = c1 > kSaturatedRate && rate_[slot1] != c1;
    if (new0 && new1 && c0 != c1) {
      Math::curveReachPair(c0, c1, reach0, reach1);
      rate_[slot0] = c0, reach_[slot0] = reach0;
      rate_[slot1] = c1, reach_[slot1] = reach1;
      return;
    }
    reach0 = (*this)(c0);
    reach1 = (*this)(c1);
  }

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
  s.tripled3 = s.tripled2;
  s.point2 = s.point1;
  s.tripled2 = s.point1 * both(kCurveTriple);
  s.point1 = both(1.0 - meltdown) * s.accum + both(meltdown) * x;
  s.accum = both(0.0);
}

// Cubic Bézier through the held points, from the oldest (t = 0) towards the
// newest (t = 1), with the Bernstein weights of one frame (the same in both
// lanes: the channels share the curve parameter).
struct CurveWeights {
  StereoValue t, q, q2, q3, t3;
};

KELDARRO_ALWAYS_INLINE StereoValue bezier(const ChainState& s, const CurveWeights& w) {
  return ((s.tripled3 * w.q2 * w.t + w.q3 * s.point4) + s.tripled2 * w.q * w.t * w.t) + w.t3 * s.point1;
}

// The DC blocker with its flush applied or left out of the recursion.
template <Flush kFlush = Flush::kApplied>
KELDARRO_ALWAYS_INLINE StereoValue dcBlock(StereoValue& dcState, StereoValue mix, const BlockConstants& b) {
  if constexpr (kFlush == Flush::kApplied) dcState = flushBelow(dcState, kFlushBelow);
  dcState = b.dcKeep * dcState + mix * b.dcWeight;
  return mix - dcState;
}

// Either form, noting in `smallest` the state's magnitude where the flush
// looks at it. Where that never falls below the threshold (zeros included),
// every flush keeps its value and both forms give the same results.
template <Flush kFlush>
KELDARRO_ALWAYS_INLINE StereoValue dcBlockNoted(StereoValue& dcState, StereoValue mix, const BlockConstants& b,
                                                StereoValue& smallest) {
  smallest = {_mm_min_pd(absOf(dcState).v, smallest.v)};
  return dcBlock<kFlush>(dcState, mix, b);
}

// Absurd gains or inputs can still overflow a channel; its resampler, DC and
// stage states are cleared so that the next frame starts clean.
KELDARRO_ALWAYS_INLINE void clearOverflowedChannels(ChainState& s, StereoMask finite) {
  s.point1 = keepWhere(finite, s.point1);
  s.point2 = keepWhere(finite, s.point2);
  s.point3 = keepWhere(finite, s.point3);
  s.point4 = keepWhere(finite, s.point4);
  s.tripled2 = keepWhere(finite, s.tripled2);
  s.tripled3 = keepWhere(finite, s.tripled3);
  s.accum = keepWhere(finite, s.accum);
  s.dcState = keepWhere(finite, s.dcState);
  keepOnly(finite, s.stageA);
  keepOnly(finite, s.stageB);
}

// What the frames of a run need that does not depend on the signal: the
// glided values with the curve reach, the take flag and the curve weights,
// one array per value so that the control pass stores two frames with one
// instruction and the signal pass reads a value into both lanes with one
// load. Worked out ahead of the signal so that the signal pass keeps its
// state in registers. The glided values and reaches sit in the rows of the
// call's glide cache: at the run's place in the call where the cache keeps
// them, else at the start of its scratch rows. One spare frame: the control
// pass goes two frames at a time.
template <int32_t kRun>
struct ControlRun {
  static constexpr int32_t kCapacity = kRun + 2;
  double t[kCapacity], q[kCapacity], q2[kCapacity], q3[kCapacity], t3[kCapacity];
  uint8_t take[kCapacity];  // nonzero where the frame takes a point
  // The cubes' candidates and remainders, eight doubles for each two frames.
  double cubeParts[4 * kCapacity];

  // The glided values of the run from frame `first` of the rows on.
  void glideIn(GlideCache::Values& rows, int32_t first) {
    rows_ = rows.rows;
    first_ = first;
  }

  double* cutoff() const { return row(GlideCache::kCutoff); }
  double* reach() const { return row(GlideCache::kReach); }
  double* over() const { return row(GlideCache::kOver); }
  double* under() const { return row(GlideCache::kUnder); }
  double* meltdown() const { return row(GlideCache::kMeltdown); }
  double* drive() const { return row(GlideCache::kDrive); }
  double* output() const { return row(GlideCache::kOutput); }

  KELDARRO_ALWAYS_INLINE CurveWeights curve(int32_t j) const {
    return {both(t[j]), both(q[j]), both(q2[j]), both(q3[j]), both(t3[j])};
  }

 private:
  double* row(GlideCache::Row r) const { return &rows_[r][first_]; }

  double (*rows_)[GlideCache::kCapacity] = nullptr;
  int32_t first_ = 0;
};

// One frame's phase step: advance by the rate, wrap past 1.0 (taking a
// point), and the curve parameter from the new phase. The wrapped and the
// unwrapped phase are both formed and one is picked, so that each frame's
// step waits only for the addition, the comparison and the pick.
template <typename Math>
KELDARRO_ALWAYS_INLINE double phaseStep(__m128d& phase, double c, double reach, uint8_t& take) {
  const __m128d unit = _mm_set_sd(1.0);
  const __m128d advanced = _mm_add_sd(phase, _mm_set_sd(c));
  const __m128d wrapped = _mm_sub_sd(advanced, unit);
  const __m128d wraps = _mm_cmplt_sd(unit, advanced);
  phase = Math::pick(wraps, wrapped, advanced);
  // The upper lane compares 0.0 (from `unit`) and is never set.
  take = static_cast<uint8_t>(_mm_movemask_pd(wraps));
  return reach * _mm_cvtsd_f64(phase);
}

// The control values of a run, two frames at a time: the glide and the
// curve weights go two frames to a register (each lane the same operations as
// one frame alone); only the phase recurrence runs frame after frame. All of
// it in one loop, so that the phase recurrence of one pair overlaps the
// independent work of its neighbours. The functions are those given, the
// SSE2 or the fused forms.
template <typename Math, int32_t kRun>
class ControlPass {
 public:
  KELDARRO_ALWAYS_INLINE ControlPass(const BlockConstants& b, double phase, CurveReachCache<Math>& reachOf)
      : reachOf_(reachOf), constants_(b), p_(_mm_set_sd(phase)) {}

  // Each glided value's end and start, in both lanes, and the call's frame
  // count: made for each run that glides, so that a call with its values
  // known holds none of them.
  struct GlideLines {
    StereoValue frames;
    StereoValue cutoffEnd, cutoffStart, overEnd, overStart, underEnd, underStart;
    StereoValue meltEnd, meltStart, driveEnd, driveStart, outEnd, outStart;
  };

  static KELDARRO_ALWAYS_INLINE GlideLines glideLines(const BlockConstants& b) {
    const EngineState& s = *b.state;
    return {both(b.frames),
            both(s.cutoffEnd),   both(s.cutoffStart),
            both(s.overEnd),     both(s.overStart),
            both(s.underEnd),    both(s.underStart),
            both(s.meltdownEnd), both(s.meltdownStart),
            both(s.driveEnd),    both(s.driveStart),
            both(s.outputEnd),   both(s.outputStart)};
  }

  // The run's glided values, where they are: read out of the run once, so
  // that its stores (vector stores may alias anything) need not reload them.
  struct Glided {
    double *cutoff, *reach, *over, *under, *meltdown, *drive, *output;
  };

  // Frames j and j + 1 (where `second`). Glided values: linear from the start
  // to the end value with `remaining` frames of the call after the frame, so
  // that the last frame lands on the end value exactly. A lone last frame
  // also glides a frame past the end, which nobody reads.
  KELDARRO_ALWAYS_INLINE void pairAt(ControlRun<kRun>& run, const Glided& g, const GlideLines& l, int32_t j,
                                     bool second) {
    const StereoValue one = both(1.0);
    const StereoValue f = remaining_ / l.frames;
    const StereoValue w = one - f;
    remaining_ = remaining_ - both(2.0);
    const StereoValue c = w * l.cutoffEnd + f * l.cutoffStart;
    storePair(&g.cutoff[j], c);
    storePair(&g.over[j], w * l.overEnd + f * l.overStart);
    storePair(&g.under[j], w * l.underEnd + f * l.underStart);
    storePair(&g.meltdown[j], w * l.meltEnd + f * l.meltStart);
    storePair(&g.drive[j], w * l.driveEnd + f * l.driveStart);
    storePair(&g.output[j], w * l.outEnd + f * l.outStart);

    const double c0 = leftOf(c), c1 = rightOf(c);
    double reach0, reach1 = 1.0;
    if (second)
      reachOf_.pair(c0, c1, reach0, reach1);
    else
      reach0 = reachOf_(c0);
    storePair(&g.reach[j], pairOf(reach0, reach1));
    phaseAt(run, j, second, c0, c1, reach0, reach1);
  }

  // The same where the glided values and reaches are known already.
  KELDARRO_ALWAYS_INLINE void knownPairAt(ControlRun<kRun>& run, const Glided& g, int32_t j, bool second) {
    phaseAt(run, j, second, g.cutoff[j], g.cutoff[j + 1], g.reach[j], g.reach[j + 1]);
  }

  // The phase steps run a few frames ahead of the weights, so that the
  // weights' long chains of each pair wait on nothing and go side by side
  // with the phase recurrence.
  KELDARRO_ALWAYS_INLINE void run(ControlRun<kRun>& run, double firstRemaining, int32_t count, bool known) {
    if (known) {
      stepsAndWeights<true>(run, count, nullptr);
      return;
    }
    // The run's first frame has `firstRemaining` frames of the call after it.
    remaining_ = pairOf(firstRemaining, firstRemaining - 1.0);
    const GlideLines lines = glideLines(constants_);
    stepsAndWeights<false>(run, count, &lines);
  }

  KELDARRO_ALWAYS_INLINE double phase() const { return _mm_cvtsd_f64(p_); }

 private:
  template <bool kKnown>
  KELDARRO_ALWAYS_INLINE void stepsAndWeights(ControlRun<kRun>& run, int32_t count, const GlideLines* lines) {
    const Glided g = {run.cutoff(), run.reach(), run.over(), run.under(), run.meltdown(), run.drive(), run.output()};
    constexpr int32_t kAhead = 8;
    int32_t ahead = 0;
    for (; ahead < kAhead && ahead < count; ahead += 2) stepAt<kKnown>(run, g, lines, ahead, ahead + 1 < count);
    int32_t j = 0;
    for (; ahead + 1 < count; j += 2, ahead += 2) {
      stepAt<kKnown>(run, g, lines, ahead, true);
      candidatesAt(run, j);
    }
    if (ahead < count) stepAt<kKnown>(run, g, lines, ahead, false);
    for (; j < count; j += 2) candidatesAt(run, j);
    for (j = 0; j < count; j += 2) settleAt(run, j);
  }

  template <bool kKnown>
  KELDARRO_ALWAYS_INLINE void stepAt(ControlRun<kRun>& run, const Glided& g, const GlideLines* lines, int32_t j,
                                     bool second) {
    if constexpr (kKnown)
      knownPairAt(run, g, j, second);
    else
      pairAt(run, g, *lines, j, second);
  }

  // The phase steps of frames j and j + 1: their curve parameters.
  KELDARRO_ALWAYS_INLINE void phaseAt(ControlRun<kRun>& run, int32_t j, bool second, double c0, double c1,
                                      double reach0, double reach1) {
    const double t0 = phaseStep<Math>(p_, c0, reach0, run.take[j]);
    const double t1 = second ? phaseStep<Math>(p_, c1, reach1, run.take[j + 1]) : 0.5;
    storePair(&run.t[j], pairOf(t0, t1));
  }

  // The curve weights of frames j and j + 1 from their curve parameters, in
  // two passes: the cubes' long chains are cut in two, so that each pass
  // keeps fewer operations waiting.
  KELDARRO_ALWAYS_INLINE void candidatesAt(ControlRun<kRun>& run, int32_t j) {
    const StereoValue t = {_mm_loadu_pd(&run.t[j])};
    const StereoValue q = both(1.0) - t;
    storePair(&run.q[j], q);
    storePair(&run.q2[j], q * q);
    Math{}.cubeCandidates(q, t, &run.cubeParts[4 * j]);
  }

  KELDARRO_ALWAYS_INLINE void settleAt(ControlRun<kRun>& run, int32_t j) {
    const StereoValue t = {_mm_loadu_pd(&run.t[j])}, q = {_mm_loadu_pd(&run.q[j])};
    StereoValue q3, t3;
    Math{}.settleCubes(q, t, &run.cubeParts[4 * j], q3, t3);
    storePair(&run.q3[j], q3);
    storePair(&run.t3[j], t3);
  }

  CurveReachCache<Math>& reachOf_;
  const BlockConstants& constants_;
  __m128d p_;
  StereoValue remaining_ = both(0.0);
};

// The resampler's state step of one frame on its guarded input.
template <int32_t kRun>
KELDARRO_ALWAYS_INLINE void resampleStep(ChainState& s, const ControlRun<kRun>& k, int32_t j, StereoValue x) {
  s.accum = s.accum + both(k.cutoff()[j]) * x;
  if (k.take[j]) takePoint(s, x, k.meltdown()[j]);
}

// The first half of a frame: the resampler's step, the curve, the mix and
// the drive. Returns what the DC blocker receives.
template <int32_t kRun>
KELDARRO_ALWAYS_INLINE StereoValue resampleAndMix(ChainState& s, const ControlRun<kRun>& k, int32_t j,
                                                  StereoValue x) {
  resampleStep(s, k, j, x);
  const StereoValue curve = bezier(s, k.curve(j));
  StereoValue mix = (x - curve) * both(k.over()[j]) + curve * both(k.under()[j]);
  // The drive multiplies even when it is exactly 1.0: every double times 1.0
  // is itself, so the values are those of skipping it, without a branch.
  mix = mix * both(k.drive()[j]);
  return mix;
}

// The output gain multiplies even when it is exactly 1.0: stage B never
// hands on a subnormal (see kFlushBelow), and every other double times
// 1.0 is itself, so the values are those of skipping it, without a branch.
KELDARRO_ALWAYS_INLINE StereoValue applyOutputGain(StereoValue z, double output) { return z * both(output); }

// Then the DC blocker and stage A, for one frame alone: what the soft
// clipper receives.
KELDARRO_ALWAYS_INLINE StereoValue blockAndStageA(ChainState& s, const BlockConstants& b, StereoValue mix) {
  return stepHistory(b.stages, s.stageA, dcBlock(s.dcState, mix, b));
}

// Last the soft clipper, stage B and the output gain, for one frame alone:
// the values the output stage receives unless they overflowed.
KELDARRO_ALWAYS_INLINE StereoValue clipAndStageB(ChainState& s, const BlockConstants& b, double output,
                                                 StereoValue y) {
  return applyOutputGain(stepHistory(b.stages, s.stageB, softClip(y)), output);
}

}  // namespace keldarro
