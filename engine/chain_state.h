// The chain's state through one call: the engine state's values loaded into
// registers at the call's start and stored back at its end, and the clearing
// of a channel that overflowed.
#pragma once

#include <cstddef>

#include "engine/biquad_stage.h"
#include "engine/engine_state.h"
#include "engine/generator.h"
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
#define KELDARRO_RIGHT_AFTER_LEFT(name) \
  (offsetof(EngineState, name##R) == offsetof(EngineState, name##L) + sizeof(double))
static_assert(KELDARRO_RIGHT_AFTER_LEFT(point1) && KELDARRO_RIGHT_AFTER_LEFT(point2) &&
                  KELDARRO_RIGHT_AFTER_LEFT(point3) && KELDARRO_RIGHT_AFTER_LEFT(point4) &&
                  KELDARRO_RIGHT_AFTER_LEFT(accum) && KELDARRO_RIGHT_AFTER_LEFT(dcState),
              "each right value follows its left one");
#undef KELDARRO_RIGHT_AFTER_LEFT

// A stage's slots hold each channel's two inputs side by side, and its two
// outputs: each pair of the history is one lane of two loads, and each store
// takes one lane of two pairs.
static_assert(kStageInL2 == kStageInL1 + 1 && kStageOutL2 == kStageOutL1 + 1 && kStageInR2 == kStageInR1 + 1 &&
                  kStageOutR2 == kStageOutR1 + 1,
              "each channel's two values of a kind side by side");

KELDARRO_ALWAYS_INLINE StageHistory loadStageSlots(const double* stage) {
  const StereoValue inL = loadPair(&stage[kStageInL1]), inR = loadPair(&stage[kStageInR1]);
  const StereoValue outL = loadPair(&stage[kStageOutL1]), outR = loadPair(&stage[kStageOutR1]);
  return {firstLanesOf(inL, inR), secondLanesOf(inL, inR), firstLanesOf(outL, outR), secondLanesOf(outL, outR)};
}

KELDARRO_ALWAYS_INLINE void storeStageSlots(const StageHistory& h, double* stage) {
  storePair(&stage[kStageInL1], firstLanesOf(h.in1, h.in2));
  storePair(&stage[kStageInR1], secondLanesOf(h.in1, h.in2));
  storePair(&stage[kStageOutL1], firstLanesOf(h.out1, h.out2));
  storePair(&stage[kStageOutR1], secondLanesOf(h.out1, h.out2));
}

KELDARRO_ALWAYS_INLINE ChainState loadChain(const EngineState& s) {
  const StereoValue point2 = loadPair(&s.point2L), point3 = loadPair(&s.point3L);
  return {loadPair(&s.point1L),
          point2,
          point3,
          loadPair(&s.point4L),
          point2 * both(kCurveTriple),
          point3 * both(kCurveTriple),
          loadPair(&s.accumL),
          loadPair(&s.dcStateL),
          loadStageSlots(s.stageA),
          loadStageSlots(s.stageB),
          s.phase,
          generatorPair(s.generatorL, s.generatorR)};
}

// The held points alone: a call that took none leaves them as they were.
KELDARRO_ALWAYS_INLINE void storeHeldPoints(const ChainState& c, EngineState& s) {
  storePair(&s.point1L, c.point1);
  storePair(&s.point2L, c.point2);
  storePair(&s.point3L, c.point3);
  storePair(&s.point4L, c.point4);
}

KELDARRO_ALWAYS_INLINE void storeChain(const ChainState& c, EngineState& s) {
  storeHeldPoints(c, s);
  storePair(&s.accumL, c.accum);
  storePair(&s.dcStateL, c.dcState);
  storeStageSlots(c.stageA, s.stageA);
  storeStageSlots(c.stageB, s.stageB);
  s.phase = c.phase;
  s.generatorL = leftOf(c.generators);
  s.generatorR = rightOf(c.generators);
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

}  // namespace keldarro
