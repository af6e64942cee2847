// The control pass: the values of each frame of a run that do not depend on
// the signal, worked out ahead of it: the glided values (each linear from its
// start to its end over the call), the curve reach, the phase steps with
// their take flags, and the curve weights.
#pragma once

#include <cstdint>

#include "engine/pass_constants.h"
#include "engine/curve_resampler.h"
#include "engine/engine_state.h"
#include "engine/glide_cache.h"
#include "engine/stereo_value.h"

namespace keldarro {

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

// The control values of a run, two frames at a time: the glide and the
// curve weights go two frames to a register (each lane the same operations as
// one frame alone); only the phase recurrence runs frame after frame. All of
// it in one loop, so that the phase recurrence of one pair overlaps the
// independent work of its neighbours. The functions are those given, the
// SSE2 or the fused forms.
template <typename Math, int32_t kRun>
class ControlPass {
 public:
  KELDARRO_ALWAYS_INLINE ControlPass(const PassConstants& b, double phase, CurveReachCache<Math>& reachOf)
      : reachOf_(reachOf), constants_(b), p_(leftOnly(phase)) {}

  // Each glided value's end and start, in both lanes, and the call's frame
  // count: made for each run that glides, so that a call with its values
  // known holds none of them.
  struct GlideLines {
    StereoValue frames;
    StereoValue cutoffEnd, cutoffStart, overEnd, overStart, underEnd, underStart;
    StereoValue meltEnd, meltStart, driveEnd, driveStart, outEnd, outStart;
  };

  static KELDARRO_ALWAYS_INLINE GlideLines glideLines(const PassConstants& b) {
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
  // also glides a frame past the end, which nobody reads. With the reaches
  // ahead, the rates and reaches are in their rows already.
  template <bool kReachesAhead>
  KELDARRO_ALWAYS_INLINE void pairAt(ControlRun<kRun>& run, const Glided& g, const GlideLines& l, int32_t j,
                                     bool second) {
    const StereoValue one = both(1.0);
    const StereoValue f = remaining_ / l.frames;
    const StereoValue w = one - f;
    remaining_ = remaining_ - both(2.0);
    const StereoValue c = w * l.cutoffEnd + f * l.cutoffStart;
    if constexpr (!kReachesAhead) storePair(&g.cutoff[j], c);
    storePair(&g.over[j], w * l.overEnd + f * l.overStart);
    storePair(&g.under[j], w * l.underEnd + f * l.underStart);
    storePair(&g.meltdown[j], w * l.meltEnd + f * l.meltStart);
    storePair(&g.drive[j], w * l.driveEnd + f * l.driveStart);
    storePair(&g.output[j], w * l.outEnd + f * l.outStart);

    const double c0 = leftOf(c), c1 = rightOf(c);
    double reach0, reach1 = 1.0;
    if constexpr (kReachesAhead) {
      reach0 = g.reach[j];
      if (second) reach1 = g.reach[j + 1];
    } else {
      if (second)
        reachOf_.pair(c0, c1, reach0, reach1);
      else
        reach0 = reachOf_(c0);
      storePair(&g.reach[j], pairOf(reach0, reach1));
    }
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
      stepsAndWeights<true, false>(run, count, nullptr);
      return;
    }
    // The run's first frame has `firstRemaining` frames of the call after it.
    remaining_ = pairOf(firstRemaining, firstRemaining - 1.0);
    const GlideLines lines = glideLines(constants_);
    const EngineState& s = *constants_.state;
    // Laid out as the rarer case: steady calls keep the straight path, and a
    // gliding run's reaches outweigh a missed prediction.
    if (__builtin_expect(CurveReachCache<Math>::glidesAbove(s.cutoffStart, s.cutoffEnd), 0)) {
      reachesAhead(run, lines, count);
      stepsAndWeights<false, true>(run, count, &lines);
      return;
    }
    stepsAndWeights<false, false>(run, count, &lines);
  }

  KELDARRO_ALWAYS_INLINE double phase() const { return leftOf(p_); }

 private:
  // Where the rate glides, every frame's reach is new: the run's rates (as
  // pairAt glides them) and their reaches are worked out first, all in one
  // go, so that they overlap each other (four frames at a time in the fused
  // form) instead of each waiting for its frame's turn.
  KELDARRO_ALWAYS_INLINE void reachesAhead(ControlRun<kRun>& run, const GlideLines& l, int32_t count) {
    double* cutoff = run.cutoff();
    StereoValue remaining = remaining_;
    for (int32_t j = 0; j < count; j += 2) {
      const StereoValue f = remaining / l.frames;
      storePair(&cutoff[j], (both(1.0) - f) * l.cutoffEnd + f * l.cutoffStart);
      remaining = remaining - both(2.0);
    }
    reachOf_.run(cutoff, run.reach(), count);
  }

  template <bool kKnown, bool kReachesAhead>
  KELDARRO_ALWAYS_INLINE void stepsAndWeights(ControlRun<kRun>& run, int32_t count, const GlideLines* lines) {
    const Glided g = {run.cutoff(), run.reach(), run.over(), run.under(), run.meltdown(), run.drive(), run.output()};
    constexpr int32_t kAhead = 8;
    int32_t ahead = 0;
    for (; ahead < kAhead && ahead < count; ahead += 2)
      stepAt<kKnown, kReachesAhead>(run, g, lines, ahead, ahead + 1 < count);
    int32_t j = 0;
    for (; ahead + 1 < count; j += 2, ahead += 2) {
      stepAt<kKnown, kReachesAhead>(run, g, lines, ahead, true);
      candidatesAt(run, j);
    }
    if (ahead < count) stepAt<kKnown, kReachesAhead>(run, g, lines, ahead, false);
    for (; j < count; j += 2) candidatesAt(run, j);
    for (j = 0; j < count; j += 2) settleAt(run, j);
  }

  template <bool kKnown, bool kReachesAhead>
  KELDARRO_ALWAYS_INLINE void stepAt(ControlRun<kRun>& run, const Glided& g, const GlideLines* lines, int32_t j,
                                     bool second) {
    if constexpr (kKnown)
      knownPairAt(run, g, j, second);
    else
      pairAt<kReachesAhead>(run, g, *lines, j, second);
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
    const StereoValue t = loadPair(&run.t[j]);
    const StereoValue q = both(1.0) - t;
    storePair(&run.q[j], q);
    storePair(&run.q2[j], q * q);
    Math{}.cubeCandidates(q, t, &run.cubeParts[4 * j]);
  }

  KELDARRO_ALWAYS_INLINE void settleAt(ControlRun<kRun>& run, int32_t j) {
    const StereoValue t = loadPair(&run.t[j]), q = loadPair(&run.q[j]);
    StereoValue q3, t3;
    Math{}.settleCubes(q, t, &run.cubeParts[4 * j], q3, t3);
    storePair(&run.q3[j], q3);
    storePair(&run.t3[j], t3);
  }

  CurveReachCache<Math>& reachOf_;
  const PassConstants& constants_;
  StereoValue p_;
  StereoValue remaining_ = both(0.0);
};
}  // namespace keldarro
