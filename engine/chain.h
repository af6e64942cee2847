// The chain in the order the sound flows, for one frame, for one run and for
// one call. The frame form takes one guarded input through every stage; the
// engine uses it to replay a run after an overflow, and it is the form every
// faster one gives the values of. A run goes through passes (run_passes.h),
// each over all of its frames; a call is cut into runs of kRun frames.
#pragma once

#include <cstdint>

#include "engine/dither.h"
#include "engine/frame_runs.h"
#include "engine/guard_pass.h"
#include "engine/run_buffers.h"
#include "engine/run_passes.h"
#include "engine/signal_chain.h"

namespace keldarro {

// One frame: the input guard (guardInput, input_guard.h; in a run the guard
// pass), then the resampler with the mix and the drive (resampleAndMix,
// mix_and_drive.h), then the DC blocker and stage A: what the soft clipper
// receives.
KELDARRO_ALWAYS_INLINE StereoValue blockAndStageA(ChainState& s, const PassConstants& b, StereoValue mix) {
  return stepHistory(b.stages, s.stageA, dcBlock(s.dcState, mix, b));
}

// Last the soft clipper, stage B and the output gain, for one frame alone:
// the values the output stage receives unless they overflowed.
KELDARRO_ALWAYS_INLINE StereoValue clipAndStageB(ChainState& s, const PassConstants& b, double output,
                                                 StereoValue y) {
  return applyOutputGain(stepHistory(b.stages, s.stageB, softClip(y)), output);
}

// The whole frame from its guarded input: the values the output stage
// receives, with a channel that overflowed cleared after its frame (and
// `overflowed` set). Frame j's control values come from `control`: a run's
// (ControlRun) or a short call's single frame (FrameControl, short_call.h).
template <typename Control>
KELDARRO_ALWAYS_INLINE StereoValue chainFrame(ChainState& chain, const PassConstants& b, const Control& control,
                                              int32_t j, StereoValue x, bool& overflowed) {
  const StereoValue mix = resampleAndMix(chain, control, j, x);
  StereoValue z = clipAndStageB(chain, b, control.output()[j], blockAndStageA(chain, b, mix));
  const StereoMask finite = isFinite(z);
  overflowed = !allLanes(finite);
  if (overflowed) {
    clearOverflowedChannels(chain, finite);
    z = keepWhere(finite, z);
  }
  return z;
}

// 6. The replay after an overflow: the overflowed channels restart clean
// after their frame, which the passes cannot know ahead, so the run goes
// again frame by frame from its start, on the inputs as guarded the first
// time, and writes every output of the run anew.
template <typename Math, bool kDithered, typename Sample>
KELDARRO_ALWAYS_INLINE void replayAfterOverflow(ChainState& chain, const ChainState& runStart,
                                                const CallPasses& call, const RunPlace<Sample>& at) {
  const CallBuffers& f = call.buffers;
  const GeneratorPair generators = chain.generators;
  // A call's first run starts from the engine state, as it still is.
  if (at.first == 0)
    copyChain(loadChain(call.state), chain);
  else
    copyChain(runStart, chain);
  chain.generators = generators;
  for (int32_t j = 0; j < at.count; ++j) {
    bool overflowed;
    const StereoValue z = chainFrame(chain, call.constants, f.control, j, f.guarded[j], overflowed);
    storeSteppedFrame<Math>(z, kDithered ? unpacked(f.frameGenerators[j]) : GeneratorPair{}, at.outL[at.first + j],
                           at.outR[at.first + j]);
  }
}

// What one run hands on to the next.
template <typename Math, bool kLeap, bool kDithered>
struct RunCarry {
  // The last run had a stage output, or the DC blocker's state, below its
  // flush threshold: this one takes the flushing filter form from the start.
  bool flushing = false;
  // The last run had a value that the dither's form for music does not take.
  bool ditherSpecial = false;
  // What the input guard had to do in the last run, and the generator steps
  // it still has to leap.
  RunGuard<Math, kLeap, kDithered> guard;
};

// One run through its passes, in signal order.
template <typename Math, bool kLeap, bool kDithered, typename Sample>
KELDARRO_ALWAYS_INLINE void runThroughPasses(ChainState& chain, const CallPasses& call,
                                             ControlPass<Math, kRun>& controlPass,
                                             RunCarry<Math, kLeap, kDithered>& carry, bool gainsFinite,
                                             const RunPlace<Sample>& at) {
  controlValuesPass(call, controlPass, at.first, at.count);
  // Where an overflow sends the run back to: the state at its start, which
  // for a call's first run is the engine state's still.
  ChainState runStart;
  if (at.first > 0) copyChain(chain, runStart);
  // A short run of the 32-bit path leaves the generators' steps to the
  // filter pass.
  const bool stepsLeft = guardAndMixPass(chain, call.buffers, carry.guard, at);
  const bool overflowed = (stepsLeft ? filterPass<kDithered, kDithered>(chain, call, carry.flushing, at)
                                     : filterPass<kDithered, false>(chain, call, carry.flushing, at)) ||
                          !gainsFinite;
  // 5. The dither (dither.h).
  if constexpr (kDithered) {
    if (!overflowed)
      carry.ditherSpecial = ditherRun<Math>(call.buffers.filtered, call.buffers.frameGenerators, at.count,
                                            at.outL + at.first, at.outR + at.first, carry.ditherSpecial);
  }
  if (overflowed) replayAfterOverflow<Math, kDithered>(chain, runStart, call, at);
}

// The frames of one call, run after run. The glide quotients come from the
// last call as long, and are kept for the next one where the call is short
// enough; so are the curve reaches of the last rates.
template <typename Math, bool kLeap, typename Sample>
KELDARRO_ALWAYS_INLINE void processFrames(EngineState& state, const CallSetup& setup, GlideCache& glides,
                                          CallBuffers& buffers, const Sample* const* inputs,
                                          Sample* const* outputs, int32_t sampleFrames) {
  constexpr bool kDithered = sizeof(Sample) == sizeof(float);
  static_assert(!(kLeap && kDithered), "the dither needs the generators of every frame");
  static_assert(kRun <= 128, "the guard's leaps allow for runs of up to 128 frames");
  const PassConstants constants = passConstants(state, setup);
  ChainState chain = loadChain(state);
  ControlPass<Math, kRun> controlPass(constants, state.phase, glides.reaches<Math>(), glides.steady());
  // A call of one run with the last call's very pairs finds its rows as they
  // were; any other notes its pairs, and finds its quotients where the last
  // call kept was as long.
  GlidesKnown known = GlidesKnown::kRows;
  if (!(sampleFrames <= kRun && glides.sameCall(state, sampleFrames))) {
    glides.noteCall(state, sampleFrames);
    known = glides.holds(sampleFrames) ? GlidesKnown::kQuotients : GlidesKnown::kNothing;
    if (known == GlidesKnown::kNothing) glides.remember(sampleFrames);
  }
  const CallPasses call{constants, state, buffers, glides, known, glides.fits(sampleFrames), sampleFrames};
  // A gain that is not finite spoils values that the stage states do not
  // show.
  const bool gainsFinite = allLanes(isFinite(pairOf(state.outputStart, state.outputEnd)));
  RunCarry<Math, kLeap, kDithered> carry;
  for (FrameRuns<kRun> runs(sampleFrames); runs.more(); runs.next())
    runThroughPasses(chain, call, controlPass, carry, gainsFinite,
                     RunPlace<Sample>{inputs[0], inputs[1], outputs[0], outputs[1], runs.first(), runs.count()});
  carry.guard.finish(chain.generators);
  chain.phase = controlPass.phase();
  storeChain(chain, state);
}

}  // namespace keldarro
