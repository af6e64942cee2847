// The passes of a run, each over all of the run's frames before the next
// begins: the control values, the input guard with the resampler and the
// mix, and the DC blocker with the filters. Each pass keeps the work of one
// frame short so that many frames are in flight at once; chain.h calls them
// in signal order.
#pragma once

#include <cstdint>

#include "engine/filter_pass.h"
#include "engine/generator.h"
#include "engine/guard_pass.h"
#include "engine/run_buffers.h"
#include "engine/signal_chain.h"

namespace keldarro {

// Where one run is: its frames [first, first + count) of the host's buffers.
template <typename Sample>
struct RunPlace {
  const Sample* inL;
  const Sample* inR;
  Sample* outL;
  Sample* outR;
  int32_t first, count;
};

// What the passes of one call share: the call's constants, the chain state
// at the call's start, the run buffers and the glide quotients: known from
// an earlier call as long, or kept for the next.
struct CallPasses {
  const PassConstants& constants;
  const EngineState& state;
  CallBuffers& buffers;
  GlideCache& glides;
  GlidesKnown known;
  bool quotientsKept;
  int32_t frames;
};

// 1. The control values of the run's frames (control_pass.h).
template <typename Math>
KELDARRO_ALWAYS_INLINE void controlValuesPass(const CallPasses& call, ControlPass<Math, kRun>& controlPass,
                                              int32_t first, int32_t count) {
  controlPass.run(call.buffers.control, static_cast<double>(call.frames - 1 - first), count,
                  call.glides.quotients(call.quotientsKept ? first : 0), call.known);
}

// 2 and 3 for a short run (see kChainedFrom): the input guard, the
// resampler and the mix frame by frame, two frames at a time with their four
// samples tested at once. The 64-bit path steps the generators here; the
// 32-bit path leaves each frame's step to the filter pass, where the stages'
// recursions hold the loop and the steps' chain goes on beside them, and
// steps here only as far as a replacement needs.
template <typename Math, bool kDithered, typename Sample>
KELDARRO_ALWAYS_INLINE void guardAndMixFrameByFrame(ChainState& chain, CallBuffers& buffers,
                                                    const RunPlace<Sample>& at) {
  GeneratorPair g = chain.generators;
  // On the 32-bit path, the frames whose steps g has taken.
  int32_t stepped = 0;
  auto before = [&](int32_t j) KELDARRO_ALWAYS_INLINE_LAMBDA {
    if constexpr (kDithered)
      for (; stepped < j; ++stepped) g = xorshiftStep(g);
    return g;
  };
  auto frameAt = [&](int32_t j, StereoValue x) KELDARRO_ALWAYS_INLINE_LAMBDA {
    buffers.guarded[j] = x;
    if constexpr (!kDithered) g = xorshiftStep(g);
    buffers.mixes[j] = resampleAndMix(chain, buffers.control, j, x);
  };
  int32_t j = 0;
  for (; j + 1 < at.count; j += 2) {
    StereoValue x0, x1;
    const Guard guard = loadTwoFrames(&at.inL[at.first + j], &at.inR[at.first + j], x0, x1);
    if (guard == Guard::kEverything) {
      const GeneratorPair now = before(j);
      x0 = lowReplacement(now.states);
      x1 = lowReplacement(xorshiftStep(now).states);
    } else if (guard != Guard::kNothing) {
      const GeneratorPair now = before(j);
      guardFrame<Math, Guard::kSomeInfinite>(x0, lowReplacement(now.states));
      guardFrame<Math, Guard::kSomeInfinite>(x1, lowReplacement(xorshiftStep(now).states));
    }
    frameAt(j, x0);
    frameAt(j + 1, x1);
  }
  if (j < at.count) {
    const int32_t i = at.first + j;
    StereoValue x = pairOf(static_cast<double>(at.inL[i]), static_cast<double>(at.inR[i]));
    if (!isMusic(x)) guardFrame<Math, Guard::kSomeInfinite>(x, lowReplacement(before(j).states));
    frameAt(j, x);
  }
  if constexpr (!kDithered) chain.generators = g;
}

// 2. The input guard (guard_pass.h), then 3. the resampler and the mix
// (mix_and_drive.h). Every input of the run is read before any output of it
// is written: the host may process in place. Returns whether the generators
// are still to step through the run's frames (see guardAndMixFrameByFrame).
template <typename Math, bool kLeap, bool kDithered, typename Sample>
KELDARRO_ALWAYS_INLINE bool guardAndMixPass(ChainState& chain, CallBuffers& buffers,
                                            RunGuard<Math, kLeap, kDithered>& guard, const RunPlace<Sample>& at) {
  if (guard.run(chain.generators, &at.inL[at.first], &at.inR[at.first], at.count, buffers.guarded,
                buffers.frameGenerators)) {
    for (int32_t j = 0; j < at.count; ++j)
      buffers.mixes[j] = resampleAndMix(chain, buffers.control, j, buffers.guarded[j]);
    return false;
  }
  guardAndMixFrameByFrame<Math, kDithered>(chain, buffers, at);
  return kDithered;
}

// What the filter pass reads and writes besides the buffers: the histories
// it takes through the run and where its results go. Only these: the chain
// itself stays in registers.
template <typename Sample>
struct FilterPassArgs {
  CallBuffers& buffers;
  const PassConstants& constants;
  StageOutputs stageA, stageB;
  StereoValue dcState;
  const StereoValue clippedIn1, clippedIn2;
  Sample* const runOutL;
  Sample* const runOutR;
  const int32_t count;
  GeneratorPair generators;
  // Stage B's inputs after the run.
  StageInputs clipped;
};

// The filter pass in the form `kFlush`: each frame's result to the dither's
// buffer (32-bit path) or to the output (64-bit path).
template <Flush kFlush, bool kDithered, bool kSteps, typename Sample>
KELDARRO_ALWAYS_INLINE bool filterPassIn(FilterPassArgs<Sample>& a) {
  CallBuffers& f = a.buffers;
  GeneratorPair g = a.generators;
  const bool noted =
      filterRun<kFlush>(a.constants.stages, a.stageA, a.stageB, a.clippedIn1, a.clippedIn2, f.scaledBlocked,
                        f.blocked, f.mixes, a.dcState, a.constants, f.control.output(), a.count,
                        [&](int32_t j, StereoValue z) KELDARRO_ALWAYS_INLINE_LAMBDA {
                          if constexpr (kDithered) {
                            f.filtered[j] = z;
                          } else {
                            a.runOutL[j] = leftOf(z);
                            a.runOutR[j] = rightOf(z);
                          }
                          if constexpr (kSteps) {
                            g = xorshiftStep(g);
                            pack(f.frameGenerators[j], g.states);
                          }
                        },
                        &a.clipped);
  a.generators = g;
  return noted;
}

// 4. The DC blocker and the filters (filter_pass.h), without the flushes in
// their recursions unless a run has needed them lately; a run that needs
// them goes through again with them. Returns whether a stage's output
// overflowed.
template <bool kDithered, bool kSteps, typename Sample>
KELDARRO_ALWAYS_INLINE bool filterPass(ChainState& chain, const CallPasses& call, bool& flushing,
                                       const RunPlace<Sample>& at) {
  CallBuffers& f = call.buffers;
  const StageCoefficients& stages = call.constants.stages;
  // Stage A's inputs from two frames before the run on, and a0 times each.
  f.blocked[0] = chain.stageA.in2, f.blocked[1] = chain.stageA.in1;
  f.scaledBlocked[0] = stages.a0 * f.blocked[0], f.scaledBlocked[1] = stages.a0 * f.blocked[1];
  auto fromChain = [&]() KELDARRO_ALWAYS_INLINE_LAMBDA {
    return FilterPassArgs<Sample>{f,
                                  call.constants,
                                  outputsOf(chain.stageA),
                                  outputsOf(chain.stageB),
                                  chain.dcState,
                                  chain.stageB.in1,
                                  chain.stageB.in2,
                                  at.outL + at.first,
                                  at.outR + at.first,
                                  at.count,
                                  chain.generators,
                                  {}};
  };
  // The fast form's arguments stay the compiler's own, in registers; the
  // flushing form, which silence alone needs, takes its own from the chain
  // again, out of the way of the fast one.
  FilterPassArgs<Sample> a = fromChain();
  auto flushingForm = [](FilterPassArgs<Sample>& again) __attribute__((noinline)) {
    return filterPassIn<Flush::kApplied, kDithered, kSteps>(again);
  };
  if (flushing || filterPassIn<Flush::kNoted, kDithered, kSteps>(a)) {
    FilterPassArgs<Sample> again = fromChain();
    flushing = flushingForm(again);
    a.stageA = again.stageA, a.stageB = again.stageB, a.dcState = again.dcState;
    a.generators = again.generators, a.clipped = again.clipped;
  }
  chain.dcState = a.dcState;
  chain.generators = a.generators;
  const StereoValue blocked1 = f.blocked[at.count + kBefore - 1], blocked2 = f.blocked[at.count + kBefore - 2];
  chain.stageA = {blocked1, blocked2, a.stageA.out1, a.stageA.out2};
  // Stage B's inputs are the clipped outputs of stage A, as the run clipped
  // them: for finite values, the frame form's clipper gives the same, and a
  // run with other values goes again frame by frame.
  chain.stageB = {a.clipped.in1, a.clipped.in2, a.stageB.out1, a.stageB.out2};
  // A stage output that is not finite leaves that stage's history not finite
  // for the rest of the run (b1 · out1 is then infinite or NaN in every
  // later frame), and with finite gains no other value can be. A run whose
  // stage A alone overflowed goes again too: the frame-by-frame replay gives
  // it its exact values whatever they are.
  return !allLanes(isFinite(a.stageA.out1) & isFinite(a.stageB.out1));
}

}  // namespace keldarro
