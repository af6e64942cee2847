// A short call: fewer than kShortCallFrames frames. Here the run passes'
// fixed cost (the glide cache's check, the run buffers, the filter pass's
// lead-in and wind-down, the flush report) outweighs what they gain, while
// the frame form taken frame after frame is held by each frame's long chain
// of dependent operations (the cubes, the curve, the stages, the clipper):
// too long for the CPU to overlap one frame with the next. So a short call
// goes through four small loops over its frames, each in the frame form's
// operations: the control values, the guard with the mix, the blocker and
// the filters, the output. Each loop's frames wait on one another only
// through short recursions, so the CPU works on several at once. The values
// are those of chainFrame frame after frame; where an output is not finite,
// the call goes again frame by frame in chainFrame itself, which clears the
// overflowed channel as it goes.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/block_setup.h"
#include "engine/chain.h"
#include "engine/curve_resampler.h"
#include "engine/dither.h"
#include "engine/engine_state.h"
#include "engine/input_guard.h"
#include "engine/math_policies.h"
#include "engine/paired_cube.h"
#include "engine/pass_constants.h"
#include "engine/stereo_value.h"

namespace keldarro {

// Calls shorter than this take the short way. Measured against the passes:
// at one and two frames it takes less time in both encodings and on both
// paths; from six frames on more (at sixteen twice as much). Copies for
// three and four frames took about as much time as the passes with the
// Cutoff steady and less with it moving, but made the two-frame calls
// slower: those counts are left to the passes. Each frame count below this
// has a copy of the code of its own.
constexpr int32_t kShortCallFrames = 3;

// The control values of a short call's frames, read by resampleAndMix and
// chainFrame as they read a ControlRun's: the glided values, the take flags
// and the curve weights.
template <int32_t kCapacity>
struct ShortControl {
  double cutoffs[kCapacity], meltdowns[kCapacity], overs[kCapacity], unders[kCapacity], drives[kCapacity],
      outputs[kCapacity];
  double t[kCapacity], q[kCapacity], q2[kCapacity], q3[kCapacity], t3[kCapacity];
  uint8_t take[kCapacity];

  const double* cutoff() const { return cutoffs; }
  const double* meltdown() const { return meltdowns; }
  const double* over() const { return overs; }
  const double* under() const { return unders; }
  const double* drive() const { return drives; }
  const double* output() const { return outputs; }
  KELDARRO_ALWAYS_INLINE CurveWeights curve(int32_t j) const {
    return {both(t[j]), both(q[j]), both(q2[j]), both(q3[j]), both(t3[j])};
  }
};

// What the loops of a call of kFrames frames hand on to each other.
template <int32_t kFrames>
struct ShortCallValues {
  ShortControl<kFrames> control;
  GeneratorPair generators[kFrames];  // each frame's, stepped: the dither's
  StereoValue mixes[kFrames];
  StereoValue outputs[kFrames];  // what the output stage receives
};

// The glide fractions of frame j in a call of kFrames frames: each glided
// value is w · end + f · start with f = remaining / frames. The frame count
// is the call's, so f is a constant that the compiler rounds as the division
// would.
template <int32_t kFrames>
constexpr double glideF(int32_t j) {
  return static_cast<double>(kFrames - 1 - j) / static_cast<double>(kFrames);
}

// Frame j's curve values but the cubes, as the control pass forms them lane
// by lane (ControlPass::pairAt, phaseAt, candidatesAt): the glided rate,
// then from its reach the phase step, t, q and q².
template <int32_t kFrames>
KELDARRO_ALWAYS_INLINE void shortRateAt(ShortControl<kFrames>& k, int32_t j, const EngineState& s) {
  const double f = glideF<kFrames>(j), w = 1.0 - f;
  k.cutoffs[j] = w * s.cutoffEnd + f * s.cutoffStart;
}

template <int32_t kFrames, typename Math>
KELDARRO_ALWAYS_INLINE void shortPhaseAt(ShortControl<kFrames>& k, int32_t j, StereoValue& phase, double reach) {
  const double t = phaseStep<Math>(phase, k.cutoffs[j], reach, k.take[j]);
  const double q = 1.0 - t;
  k.t[j] = t, k.q[j] = q, k.q2[j] = q * q;
}

// Frame j's other glided values.
template <int32_t kFrames>
KELDARRO_ALWAYS_INLINE void shortGlidesAt(ShortControl<kFrames>& k, int32_t j, const EngineState& s) {
  const double f = glideF<kFrames>(j), w = 1.0 - f;
  k.overs[j] = w * s.overEnd + f * s.overStart;
  k.unders[j] = w * s.underEnd + f * s.underStart;
  k.meltdowns[j] = w * s.meltdownEnd + f * s.meltdownStart;
  k.drives[j] = w * s.driveEnd + f * s.driveStart;
  k.outputs[j] = w * s.outputEnd + f * s.outputStart;
}

// The correctly rounded cubes q³ and t³ of every frame. The SSE2 code takes
// a lone frame's two in one paired cube; otherwise the cubes go two frames
// at a time through Math's cubes (in the VEX code one four-lane fused
// cube), a lone frame beside t = q = 0.5 as in the control pass. The same
// values every way.
template <typename Math, int32_t kFrames>
KELDARRO_ALWAYS_INLINE void shortCubes(ShortControl<kFrames>& k) {
  if constexpr (kFrames == 1 && std::is_same_v<Math, BaselineMath>) {
    const StereoValue cubes = cubePair(pairOf(k.q[0], k.t[0]));
    k.q3[0] = leftOf(cubes), k.t3[0] = rightOf(cubes);
  } else {
    for (int32_t j = 0; j < kFrames; j += 2) {
      const bool second = j + 1 < kFrames;
      const StereoValue q = pairOf(k.q[j], second ? k.q[j + 1] : 0.5);
      const StereoValue t = pairOf(k.t[j], second ? k.t[j + 1] : 0.5);
      StereoValue q3, t3;
      Math{}.cubes(q, t, q3, t3);
      k.q3[j] = leftOf(q3), k.t3[j] = leftOf(t3);
      if (second) k.q3[j + 1] = rightOf(q3), k.t3[j + 1] = rightOf(t3);
    }
  }
}

// The guard on the generators before the frame's step (guardInput), the
// generators' step, and the resampler with the mix. Every input is read
// here, before any output is written: the host may process in place. Each
// part of the chain state is loaded where it is first needed, as loadChain
// loads it: so many values loaded at the start would not all stay in
// registers.
template <int32_t kFrames, typename Sample>
KELDARRO_ALWAYS_INLINE void guardAndMixShort(ChainState& chain, ShortCallValues<kFrames>& v, const EngineState& s,
                                             const Sample* inL, const Sample* inR) {
  chain.generators = generatorPair(s.generatorL, s.generatorR);
  StereoValue x[kFrames];
  for (int32_t j = 0; j < kFrames; ++j) {
    x[j] = guardInput(pairOf(static_cast<double>(inL[j]), static_cast<double>(inR[j])), chain.generators);
    chain.generators = xorshiftStep(chain.generators);
    v.generators[j] = chain.generators;
  }
  chain.point1 = loadPair(&s.point1L), chain.point2 = loadPair(&s.point2L);
  chain.point3 = loadPair(&s.point3L), chain.point4 = loadPair(&s.point4L);
  chain.tripled2 = chain.point2 * both(kCurveTriple), chain.tripled3 = chain.point3 * both(kCurveTriple);
  chain.accum = loadPair(&s.accumL);
  for (int32_t j = 0; j < kFrames; ++j) v.mixes[j] = resampleAndMix(chain, v.control, j, x[j]);
}

// One stage as a short call's filter loop takes it: the frame form's step
// (stepHistory) with a0 times each of its last two inputs kept from the
// frames that formed them, instead of formed anew: the same products, one
// multiplication a frame instead of three.
struct CarriedStage {
  StageHistory history;
  StereoValue scaled1, scaled2;  // a0 · in1, a0 · in2

  KELDARRO_ALWAYS_INLINE CarriedStage(const StageCoefficients& k, const StageHistory& h)
      : history(h), scaled1(k.a0 * h.in1), scaled2(k.a0 * h.in2) {}

  KELDARRO_ALWAYS_INLINE StereoValue step(const StageCoefficients& k, StereoValue in) {
    const StereoValue now = k.a0 * in;
    StageOutputs o = outputsOf(history);
    const StereoValue out = stageStep(k, o, {now, scaled1, scaled2});
    history = {in, history.in1, o.out1, o.out2};
    scaled2 = scaled1, scaled1 = now;
    return out;
  }
};

// The DC blocker, stage A, the soft clipper, stage B and the output gain,
// as chainFrame takes them, flushes and all: stage A over every frame, then
// stage B, each stage's history loaded where it starts. Returns whether
// every output is finite: where one is not, chainFrame would have cleared
// its channel.
template <int32_t kFrames>
KELDARRO_ALWAYS_INLINE bool filterShort(ChainState& chain, const EngineState& s, const CallSetup& setup,
                                        ShortCallValues<kFrames>& v) {
  const PassConstants b = passConstants(s, setup);
  chain.dcState = loadPair(&s.dcStateL);
  CarriedStage stageA(b.stages, loadStageSlots(s.stageA));
  StereoValue y[kFrames];
  for (int32_t j = 0; j < kFrames; ++j) y[j] = stageA.step(b.stages, dcBlock(chain.dcState, v.mixes[j], b));
  chain.stageA = stageA.history;
  CarriedStage stageB(b.stages, loadStageSlots(s.stageB));
  StereoMask finite = isFinite(both(0.0));
  for (int32_t j = 0; j < kFrames; ++j) {
    const StereoValue z = applyOutputGain(stageB.step(b.stages, softClip(y[j])), v.control.outputs[j]);
    finite = finite & isFinite(z);
    v.outputs[j] = z;
  }
  chain.stageB = stageB.history;
  return allLanes(finite);
}

// The control values of the call's frames, cubes and all, from the engine
// state: the phase steps from state.phase into `phase`. Two frames' reaches
// come as a pair: where the rate glides, both are new, and the pair works
// them out side by side. The values that the curve does not need come after
// the cubes: nothing else is then held across the reach's or the cubes' rare
// calls out of line, which would keep it in memory on the common way as well.
template <int32_t kFrames, typename Math>
KELDARRO_ALWAYS_INLINE void shortControl(ShortControl<kFrames>& k, const EngineState& state, StereoValue& phase,
                                         CurveReachCache<Math>& reachOf) {
  static_assert(kFrames == 1 || kFrames == 2, "the reaches of one frame or of two side by side");
  phase = leftOnly(state.phase);
  for (int32_t j = 0; j < kFrames; ++j) shortRateAt(k, j, state);
  double reach[kFrames];
  if constexpr (kFrames == 1)
    reach[0] = reachOf(k.cutoffs[0]);
  else
    reachOf.pair(k.cutoffs[0], k.cutoffs[1], reach[0], reach[1]);
  for (int32_t j = 0; j < kFrames; ++j) shortPhaseAt<kFrames, Math>(k, j, phase, reach[j]);
  shortCubes<Math>(k);
  for (int32_t j = 0; j < kFrames; ++j) shortGlidesAt(k, j, state);
}

// A stage's history as storeStageSlots stores it, but each lane on its own.
KELDARRO_ALWAYS_INLINE void storeShortHistory(const StageHistory& h, double* stage) {
  storeLanes(h.in1, &stage[kStageInL1], &stage[kStageInR1]);
  storeLanes(h.in2, &stage[kStageInL2], &stage[kStageInR2]);
  storeLanes(h.out1, &stage[kStageOutL1], &stage[kStageOutR1]);
  storeLanes(h.out2, &stage[kStageOutL2], &stage[kStageOutR2]);
}

// The state after a short call, as storeChain leaves it, but that the held
// points go back only where a frame took one: otherwise they are as they
// were, and need not stay in registers to the end of the call.
template <int32_t kFrames>
KELDARRO_ALWAYS_INLINE void storeShortChain(const ChainState& c, const ShortControl<kFrames>& k, EngineState& s) {
  bool taken = false;
  for (int32_t j = 0; j < kFrames; ++j) taken = taken || k.take[j];
  if (taken) storeHeldPoints(c, s);
  storePair(&s.accumL, c.accum);
  storePair(&s.dcStateL, c.dcState);
  // The 2-frame copy stores each lane on its own: with the pair stores its
  // 32-bit SSE2 calls take a sixth to a third longer.
  if constexpr (kFrames == 1) {
    storeStageSlots(c.stageA, s.stageA);
    storeStageSlots(c.stageB, s.stageB);
  } else {
    storeShortHistory(c.stageA, s.stageA);
    storeShortHistory(c.stageB, s.stageB);
  }
  s.phase = c.phase;
  s.generatorL = leftOf(c.generators);
  s.generatorR = rightOf(c.generators);
}

// The call again from its start, frame by frame in chainFrame, where an
// output was not finite: the overflowed channels restart clean after their
// frame. Nothing of the engine state has changed yet, and no output has
// been written, so every value is worked out anew as the first time (the
// reach cache gives the reaches it gave then), and the inputs are all read
// before any output is written. Out of line, so that the call's own values
// need no place in memory for it.
template <int32_t kFrames, typename Math, typename Sample>
__attribute__((noinline)) void replayShortCall(EngineState& state, CallSetup setup,
                                               CurveReachCache<Math>& reachOf, const Sample* const* inputs,
                                               Sample* const* outputs) {
  ShortControl<kFrames> control;
  StereoValue phase;
  shortControl(control, state, phase, reachOf);
  const PassConstants constants = passConstants(state, setup);
  ChainState chain = loadChain(state);
  StereoValue guarded[kFrames];
  GeneratorPair generators[kFrames];
  for (int32_t j = 0; j < kFrames; ++j) {
    guarded[j] = guardInput(pairOf(static_cast<double>(inputs[0][j]), static_cast<double>(inputs[1][j])),
                            chain.generators);
    chain.generators = xorshiftStep(chain.generators);
    generators[j] = chain.generators;
  }
  StereoValue z[kFrames];
  for (int32_t j = 0; j < kFrames; ++j) {
    bool overflowed;
    z[j] = chainFrame(chain, constants, control, j, guarded[j], overflowed);
  }
  for (int32_t j = 0; j < kFrames; ++j)
    storeSteppedFrame<Math>(z[j], generators[j], outputs[0][j], outputs[1][j]);
  chain.phase = leftOf(phase);
  storeChain(chain, state);
}

// The whole call of kFrames frames. `reachOf` lives from call to call: a
// steady rate's reach is then worked out once, not once a call.
template <int32_t kFrames, typename Math, typename Sample>
KELDARRO_ALWAYS_INLINE void shortCallOf(EngineState& state, const CallSetup& setup, CurveReachCache<Math>& reachOf,
                                        const Sample* const* inputs, Sample* const* outputs) {
  ShortCallValues<kFrames> v;
  StereoValue phase;
  shortControl(v.control, state, phase, reachOf);
  ChainState chain;
  guardAndMixShort(chain, v, state, inputs[0], inputs[1]);
  if (!filterShort(chain, state, setup, v)) {
    replayShortCall<kFrames>(state, setup, reachOf, inputs, outputs);
    return;
  }
  for (int32_t j = 0; j < kFrames; ++j)
    storeSteppedFrame<Math>(v.outputs[j], v.generators[j], outputs[0][j], outputs[1][j]);
  chain.phase = leftOf(phase);
  storeShortChain(chain, v.control, state);
}

}  // namespace keldarro
