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
// glided values, the take flag and the curve weights, one array per value so
// that the control pass stores two frames with one instruction and the
// signal pass reads a value into both lanes with one load. Worked out ahead
// of the signal so that the signal pass keeps its state in registers. One
// spare frame: the control pass goes two frames at a time. It stays from
// run to run and call to call, so that a row that holds one value at every
// frame is filled once.
template <int32_t kRun>
struct ControlRun {
  static constexpr int32_t kCapacity = kRun + 2;
  // One row per glided value, a fixed stride apart, in the order of
  // kGlides.
  enum Row { kCutoff, kOver, kUnder, kMeltdown, kDrive, kOutput, kRows };
  static_assert(kRows == kGlides, "a row for each glided value");
  double glided[kRows][kCapacity];
  // The curve reaches of a run whose rate glides, worked out ahead of the
  // phase steps.
  double reach[kCapacity];
  double t[kCapacity], q[kCapacity], q2[kCapacity], q3[kCapacity], t3[kCapacity];
  uint8_t take[kCapacity];  // nonzero where the frame takes a point
  // The cubes' candidates and remainders, eight doubles for each two frames,
  // where the cubes take two passes (see kCubesInOnePass in
  // math_policies.h).
  double cubeParts[4 * kCapacity];
  // The rows that hold one value at every place, and its bits.
  uint64_t filledWith[kRows];
  bool filled[kRows] = {};
  // Where the rows hold the whole of a call of this many frames (a call of
  // one run), the glide pair each row holds, as the bits of its start and
  // its end: a later call as long with the same pair finds its row as it
  // is. −1 where they hold no whole call.
  int32_t keyedFrames = -1;
  uint64_t keyedPair[kRows][2];

  double* cutoff() { return glided[kCutoff]; }
  double* over() { return glided[kOver]; }
  double* under() { return glided[kUnder]; }
  double* meltdown() { return glided[kMeltdown]; }
  double* drive() { return glided[kDrive]; }
  double* output() { return glided[kOutput]; }
  const double* cutoff() const { return glided[kCutoff]; }
  const double* over() const { return glided[kOver]; }
  const double* under() const { return glided[kUnder]; }
  const double* meltdown() const { return glided[kMeltdown]; }
  const double* drive() const { return glided[kDrive]; }
  const double* output() const { return glided[kOutput]; }

  KELDARRO_ALWAYS_INLINE CurveWeights curve(int32_t j) const {
    return {both(t[j]), both(q[j]), both(q2[j]), both(q3[j]), both(t3[j])};
  }
};

// What a run finds known of its glides: nothing, the quotients of its
// frames, or its rows of glided values as well (those of the last call,
// which was this call again and one run long).
enum class GlidesKnown { kNothing, kQuotients, kRows };

// The control values of a run: first the glide quotients where the call's
// are not known, then each glided value's row where it is not filled with
// its one value already, then the phase steps and the curve weights. The
// glides and the curve weights go two frames to a register (each lane the
// same operations as one frame alone); only the phase recurrence runs frame
// after frame, in one loop with the weights, so that the phase recurrence of
// one pair overlaps the independent work of its neighbours. The functions
// are those given, the SSE2 or the fused forms.
template <typename Math, int32_t kRun>
class ControlPass {
 public:
  KELDARRO_ALWAYS_INLINE ControlPass(const PassConstants& b, double phase, CurveReachCache<Math>& reachOf,
                                     SteadyGlides& steady)
      : reachOf_(reachOf), steady_(steady), constants_(b), p_(leftOnly(phase)) {}

  // The run's control values. `quotients` are the glide quotients of its
  // frames, read where known, else worked out into them; the run's first
  // frame has `firstRemaining` frames of the call after it.
  KELDARRO_ALWAYS_INLINE void run(ControlRun<kRun>& run, double firstRemaining, int32_t count, double* quotients,
                                  GlidesKnown known) {
    const EngineState& s = *constants_.state;
    // The Cutoff's row, worked out in the phase steps (see cutoffInSteps).
    bool glidesInSteps = false;
    if (known != GlidesKnown::kRows) {
      if (known == GlidesKnown::kNothing) quotientsOf(quotients, firstRemaining, count);
      if (count < kFillFrom) {
        everyRow(run, quotients, count);
        run.keyedFrames = -1;
      } else {
        // A call of one run finds the rows of its pairs that the last such
        // call as long left (a setting that moved leaves the others as they
        // were); any other run works each row out.
        const bool wholeCall = count == callFrames();
        const uint32_t stale = wholeCall && run.keyedFrames == count ? staleRows(run, s) : (1u << kGlides) - 1;
        for (int i = 0; i < kGlides; ++i) {
          if (!(stale & (1u << i))) continue;
          if (i == ControlRun<kRun>::kCutoff && cutoffInSteps(run, s)) {
            glidesInSteps = true;
          } else {
            glideRow(run, i, quotients, count);
          }
          run.keyedPair[i][0] = bitsOf(start_[i]), run.keyedPair[i][1] = bitsOf(end_[i]);
        }
        run.keyedFrames = wholeCall ? count : -1;
      }
    }
    if (glidesInSteps) {
      stepsAndWeights<Reaches::kOne, true>(run, count, 1.0, quotients);
      return;
    }
    if (run.filled[ControlRun<kRun>::kCutoff]) {
      stepsAndWeights<Reaches::kOne>(run, count, reachOf_(run.cutoff()[0]));
      return;
    }
    // Laid out as the rarer case: steady calls keep the straight path, and a
    // gliding run's reaches outweigh a missed prediction.
    if (__builtin_expect(CurveReachCache<Math>::glidesAbove(s.cutoffStart, s.cutoffEnd), 0)) {
      reachOf_.run(run.cutoff(), run.reach, count);
      stepsAndWeights<Reaches::kAhead>(run, count, 0.0);
      return;
    }
    if (CurveReachCache<Math>::saturatedThroughout(s.cutoffStart, s.cutoffEnd)) {
      stepsAndWeights<Reaches::kOne>(run, count, 1.0);
      return;
    }
    stepsAndWeights<Reaches::kLookedUp>(run, count, 0.0);
  }

  KELDARRO_ALWAYS_INLINE double phase() const { return leftOf(p_); }

 private:
  // Runs this short work every row out: finding a steady glide's row filled
  // would cost more than their few frames.
  static constexpr int32_t kFillFrom = 16;

  int32_t callFrames() const { return static_cast<int32_t>(constants_.frames); }

  // The rows whose keyed pair is not the engine state's (bit i for row i),
  // each compared as bits: a NaN pair is the same pair again, and -0.0 is
  // not 0.0.
  static KELDARRO_ALWAYS_INLINE uint32_t staleRows(const ControlRun<kRun>& run, const EngineState& s) {
    auto stale = [&](int i, double start, double end) KELDARRO_ALWAYS_INLINE_LAMBDA {
      return static_cast<uint32_t>(((bitsOf(start) ^ run.keyedPair[i][0]) | (bitsOf(end) ^ run.keyedPair[i][1])) != 0)
             << i;
    };
    return stale(0, s.cutoffStart, s.cutoffEnd) | stale(1, s.overStart, s.overEnd) |
           stale(2, s.underStart, s.underEnd) | stale(3, s.meltdownStart, s.meltdownEnd) |
           stale(4, s.driveStart, s.driveEnd) | stale(5, s.outputStart, s.outputEnd);
  }

  // Whether the Cutoff's row is best worked out in the phase steps, which
  // read each pair of its frames as they go: where it glides (or its steady
  // pair is known to wobble at this frame count) with every rate saturated,
  // so that nothing before the steps needs the row. Then it is left to them.
  KELDARRO_ALWAYS_INLINE bool cutoffInSteps(ControlRun<kRun>& run, const EngineState& s) {
    constexpr int kCutoff = ControlRun<kRun>::kCutoff;
    if (!CurveReachCache<Math>::saturatedThroughout(s.cutoffStart, s.cutoffEnd)) return false;
    if (!(planned_ & (1u << kCutoff))) plan(kCutoff);
    if (found_[kCutoff] != SteadyGlides::Found::kVaries) return false;
    run.filled[kCutoff] = false;
    return true;
  }

  // Pair i's ends, whether it is steady, and what is known of a steady
  // pair's glide at the call's frame count: once a call, for the rows it
  // works out.
  void plan(int i) {
    static constexpr double EngineState::*kStarts[kGlides] = {
        &EngineState::cutoffStart,   &EngineState::overStart,  &EngineState::underStart,
        &EngineState::meltdownStart, &EngineState::driveStart, &EngineState::outputStart};
    static constexpr double EngineState::*kEnds[kGlides] = {
        &EngineState::cutoffEnd,   &EngineState::overEnd,  &EngineState::underEnd,
        &EngineState::meltdownEnd, &EngineState::driveEnd, &EngineState::outputEnd};
    const EngineState& s = *constants_.state;
    start_[i] = s.*kStarts[i], end_[i] = s.*kEnds[i];
    const uint64_t bits = bitsOf(end_[i]);
    found_[i] = bitsOf(start_[i]) == bits ? steady_.found(i, bits, callFrames()) : SteadyGlides::Found::kVaries;
    planned_ |= 1u << i;
  }

  // f = remaining / frames of each frame, two frames at a time. A lone last
  // frame also has the quotient of a frame past the end, which nobody reads
  // (but a call as long finds it there again).
  KELDARRO_ALWAYS_INLINE void quotientsOf(double* quotients, double firstRemaining, int32_t count) const {
    const StereoValue frames = both(constants_.frames);
    StereoValue remaining = pairOf(firstRemaining, firstRemaining - 1.0);
    for (int32_t j = 0; j < count; j += 2) {
      storePair(&quotients[j], remaining / frames);
      remaining = remaining - both(2.0);
    }
  }

  // Every glided value's row of a short run, two frames at a time.
  KELDARRO_ALWAYS_INLINE void everyRow(ControlRun<kRun>& run, const double* quotients, int32_t count) {
    const EngineState& s = *constants_.state;
    const StereoValue starts[kGlides] = {both(s.cutoffStart),   both(s.overStart),  both(s.underStart),
                                         both(s.meltdownStart), both(s.driveStart), both(s.outputStart)};
    const StereoValue ends[kGlides] = {both(s.cutoffEnd),   both(s.overEnd),  both(s.underEnd),
                                       both(s.meltdownEnd), both(s.driveEnd), both(s.outputEnd)};
    for (int32_t j = 0; j < count; j += 2) {
      const StereoValue f = loadPair(&quotients[j]), w = both(1.0) - f;
      for (int i = 0; i < kGlides; ++i) storePair(&run.glided[i][j], w * ends[i] + f * starts[i]);
    }
    for (int i = 0; i < kGlides; ++i) run.filled[i] = false;
  }

  // Glide `i`'s row: w · end + f · start with w = 1 - f, linear from the
  // start to the end value so that the last frame lands on the end value
  // exactly. A steady pair found to give its very value at every frame
  // fills its row with it once; until it is found either way, the rows
  // worked out are compared with it, a run at a time.
  KELDARRO_ALWAYS_INLINE void glideRow(ControlRun<kRun>& run, int i, const double* quotients, int32_t count) {
    if (!(planned_ & (1u << i))) plan(i);
    double* row = run.glided[i];
    const uint64_t bits = bitsOf(end_[i]);
    if (found_[i] == SteadyGlides::Found::kSame) {
      if (!run.filled[i] || run.filledWith[i] != bits) {
        for (int32_t j = 0; j < ControlRun<kRun>::kCapacity; ++j) row[j] = end_[i];
        run.filled[i] = true, run.filledWith[i] = bits;
      }
      return;
    }
    run.filled[i] = false;
    const StereoValue end = both(end_[i]), start = both(start_[i]);
#pragma GCC unroll 2
    for (int32_t j = 0; j < count; j += 2) {
      const StereoValue f = loadPair(&quotients[j]);
      storePair(&row[j], (both(1.0) - f) * end + f * start);
    }
    if (found_[i] == SteadyGlides::Found::kNotYet) {
      // A run that gives other bits decides it for the call and the next
      // ones; a call whose runs all gave the value leaves it found the same.
      bool same = true;
      for (int32_t j = 0; j < count; ++j) same &= bitsOf(row[j]) == bits;
      if (!same) found_[i] = SteadyGlides::Found::kVaries;
      steady_.note(i, bits, callFrames(), same ? SteadyGlides::Found::kSame : SteadyGlides::Found::kVaries);
    }
  }

  // Where the phase steps find their curve reaches: one reach for the whole
  // run (its row filled with one rate, or every rate of it at or below
  // saturation, where the reach is 1.0), the run's row of reaches worked out
  // ahead (its rate glides above saturation: every frame's reach is new, and
  // working them out all in one go, four frames at a time in the fused form,
  // lets them overlap each other), or looked up in the reach cache a pair of
  // frames at a time (a steady rate that wobbles above saturation, or a
  // glide that reaches it from below).
  enum class Reaches { kOne, kAhead, kLookedUp };

  // The phase steps run a few frames ahead of the weights, so that the
  // weights' long chains of each pair wait on nothing and go side by side
  // with the phase recurrence. With Reaches::kOne, every frame of the run has
  // the reach `reach`. With kGlides, the steps work the Cutoff's row out
  // from the quotients as they go, a pair of frames at a time as glideRow
  // does.
  template <Reaches kReaches, bool kGlides = false>
  KELDARRO_ALWAYS_INLINE void stepsAndWeights(ControlRun<kRun>& run, int32_t count, double reach,
                                              const double* quotients = nullptr) {
    double* cutoff = run.cutoff();
    StereoValue end, start;
    if constexpr (kGlides) end = both(end_[ControlRun<kRun>::kCutoff]), start = both(start_[ControlRun<kRun>::kCutoff]);
    auto stepAt = [&](int32_t j, bool second) KELDARRO_ALWAYS_INLINE_LAMBDA {
      if constexpr (kGlides) {
        const StereoValue f = loadPair(&quotients[j]);
        const StereoValue c = (both(1.0) - f) * end + f * start;
        storePair(&cutoff[j], c);
        phaseAt(run, j, second, leftOf(c), rightOf(c), reach, reach);
      } else if constexpr (kReaches == Reaches::kOne) {
        phaseAt(run, j, second, cutoff[j], cutoff[j + 1], reach, reach);
      } else if constexpr (kReaches == Reaches::kAhead) {
        phaseAt(run, j, second, cutoff[j], cutoff[j + 1], run.reach[j], second ? run.reach[j + 1] : 1.0);
      } else {
        const double c0 = cutoff[j], c1 = cutoff[j + 1];
        double reach0, reach1 = 1.0;
        if (second)
          reachOf_.pair(c0, c1, reach0, reach1);
        else
          reach0 = reachOf_(c0);
        phaseAt(run, j, second, c0, c1, reach0, reach1);
      }
    };
    constexpr int32_t kAhead = 8;
    int32_t ahead = 0;
    // Kept a loop: unrolled, the phase goes through the stack between its
    // steps, and its recurrence waits on the store and the load.
#pragma GCC unroll 1
    for (; ahead < kAhead && ahead < count; ahead += 2) stepAt(ahead, ahead + 1 < count);
    int32_t j = 0;
    for (; ahead + 1 < count; j += 2, ahead += 2) {
      stepAt(ahead, true);
      candidatesAt(run, j);
    }
    if (ahead < count) stepAt(ahead, false);
    for (; j < count; j += 2) candidatesAt(run, j);
    if constexpr (!Math::kCubesInOnePass)
      for (j = 0; j < count; j += 2) settleAt(run, j);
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
    if constexpr (Math::kCubesInOnePass) {
      StereoValue q3, t3;
      Math{}.cubes(q, t, q3, t3);
      storePair(&run.q3[j], q3);
      storePair(&run.t3[j], t3);
    } else {
      Math{}.cubeCandidates(q, t, &run.cubeParts[4 * j]);
    }
  }

  KELDARRO_ALWAYS_INLINE void settleAt(ControlRun<kRun>& run, int32_t j) {
    const StereoValue t = loadPair(&run.t[j]), q = loadPair(&run.q[j]);
    StereoValue q3, t3;
    Math{}.settleCubes(q, t, &run.cubeParts[4 * j], q3, t3);
    storePair(&run.q3[j], q3);
    storePair(&run.t3[j], t3);
  }

  CurveReachCache<Math>& reachOf_;
  SteadyGlides& steady_;
  const PassConstants& constants_;
  StereoValue p_;
  uint32_t planned_ = 0;  // bit i: pair i planned
  double start_[kGlides], end_[kGlides];
  // What is known of each pair's glide; a pair that is not steady varies.
  SteadyGlides::Found found_[kGlides];
};
}  // namespace keldarro
