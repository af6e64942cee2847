#include "engine/engine.h"

#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/block_setup.h"
#include "engine/dither.h"
#include "engine/filter_pass.h"
#include "engine/frame_runs.h"
#include "engine/generator.h"
#include "engine/guard_pass.h"
#include "engine/signal_chain.h"

namespace keldarro {

namespace {

// What the passes of a run hand on to each other, in one block with a layout
// of its own: where the compiler places separate arrays, a store to one can
// land 4 KiB apart from a load of another that it keeps waiting (the CPU
// tells such addresses apart by their low 12 bits first), and the speed then
// turns on the placement. In pass order.
template <int32_t kRun, int32_t kBefore>
struct RunBuffers {
  ControlRun<kRun> control;
  StereoValue guarded[kRun];
  PackedGenerators stepped[kRun];  // for the dither: the generators of each frame
  StereoValue mixes[kRun];
  // a0 times stage A's inputs, and the inputs, from kBefore frames before
  // the run on.
  StereoValue scaledBlocked[kRun + kBefore];
  StereoValue blocked[kRun + kBefore];
  // The 32-bit path's filtered values, dithered in a pass of their own: the
  // dither is long for each frame but waits on nothing else, while the filter
  // pass is held by the stages' recursions.
  StereoValue filtered[kRun];
};

// The block goes through in runs of this many frames, and stage A's
// inputs from this many frames before each run on (see processFrames).
constexpr int32_t kRun = 128;
constexpr int32_t kBefore = 2;
using CallBuffers = RunBuffers<kRun, kBefore>;
static_assert(sizeof(CallBuffers) <= Engine::kRunBufferBytes && alignof(CallBuffers) <= Engine::kRunBufferAlignment,
              "the run buffers fit the room the engine keeps for them");
static_assert(std::is_trivially_destructible_v<CallBuffers>, "the engine never destroys its run buffers");

// Where in the engine's room the run buffers start.
CallBuffers* runBuffersIn(unsigned char* room) {
  constexpr std::uintptr_t kMask = Engine::kRunBufferAlignment - 1;
  return reinterpret_cast<CallBuffers*>((reinterpret_cast<std::uintptr_t>(room) + kMask) & ~kMask);
}

// Calls of at least this many frames leap the 64-bit path's generators over
// each run (see below); shorter ones step them frame by frame, as the dither
// always does. Each way is its own copy of the code.
constexpr int32_t kLeapFrom = 32;

// The frames of one call through the chain, after the setup.
template <typename Math, bool kLeap, typename Sample>
KELDARRO_ALWAYS_INLINE void processFrames(EngineState& state, const BlockValues& block, GlideCache& glides,
                                          CallBuffers& buffers, const Sample* const* inputs,
                                          Sample* const* outputs, int32_t sampleFrames) {
  const BlockConstants constants = blockConstants(state, block);
  ChainState chain = loadChain(state);
  CurveReachCache<Math> reach;
  const Sample* inL = inputs[0];
  const Sample* inR = inputs[1];
  Sample* outL = outputs[0];
  Sample* outR = outputs[1];
  // The block goes through in runs of frames, each in passes that keep the
  // work of one frame short so that many frames can be in flight at once:
  // the control values, then the resampler and mix, then the DC blocker and
  // the filters. Every value is the one the frame-by-frame order gives.
  ControlRun<kRun>& control = buffers.control;
  ControlPass<Math, kRun> controlPass(constants, state.phase, reach);
  // The glided values come from the last call where they are the same, and
  // are kept for the next one where the call is short enough.
  const bool glidesKnown = glides.holds(state, sampleFrames);
  const bool glidesKept = glides.fits(sampleFrames);
  GlideCache::Values& glided = glidesKept ? glides.values() : glides.scratch();
  StereoValue(&guarded)[kRun] = buffers.guarded;
  PackedGenerators(&stepped)[kRun] = buffers.stepped;
  StereoValue(&scaledBlocked)[kRun + kBefore] = buffers.scaledBlocked;
  StereoValue(&blocked)[kRun + kBefore] = buffers.blocked;
  StereoValue(&mixes)[kRun] = buffers.mixes;
  constexpr bool kDithered = sizeof(Sample) == sizeof(float);
  StereoValue(&filtered)[kRun] = buffers.filtered;
  const StageCoefficients& stages = constants.stages;
  // A gain that is not finite spoils values that the stage states do not
  // show (see below).
  const bool gainsFinite = allLanes(isFinite(pairOf(state.outputStart, state.outputEnd)));
  using Noted = std::integral_constant<Flush, Flush::kNoted>;
  using Applied = std::integral_constant<Flush, Flush::kApplied>;
  // Whether the last run had a stage output, or the DC blocker's state,
  // below its flush threshold.
  bool flushing = false;
  static_assert(!(kLeap && kDithered), "the dither needs the generators of every frame");
  RunGuard<Math, kLeap, kDithered> runGuard;
  static_assert(kRun <= 128, "the guard's leaps allow for runs of up to 128 frames");
  // Whether the last run had a value that the dither's form for music does
  // not take.
  bool ditherSpecial = false;
  for (FrameRuns<kRun> runs(sampleFrames); runs.more(); runs.next()) {
    const int32_t first = runs.first(), count = runs.count();
    control.glideIn(glided, glidesKept ? first : 0);
    controlPass.run(control, static_cast<double>(sampleFrames - 1 - first), count, glidesKnown);

    // Where an overflow sends the run back to: the state at its start, which
    // for a call's first run is the engine state's still.
    ChainState runStart;
    if (first > 0) copyChain(chain, runStart);
    // Stage A's inputs from two frames before the run on, and a0 times each.
    blocked[0] = chain.stageA.in2, blocked[1] = chain.stageA.in1;
    scaledBlocked[0] = stages.a0 * blocked[0], scaledBlocked[1] = stages.a0 * blocked[1];
    // The inputs and their guard, then the resampler and the mix; the DC
    // blocker goes with the filters, whose short recursions leave room
    // beside its own. Every input of the run is read before any output of it
    // is written: the host may process in place.
    {
      if (runGuard.run(chain.generators, &inL[first], &inR[first], count, guarded, stepped)) {
        for (int32_t j = 0; j < count; ++j) mixes[j] = resampleAndMix(chain, control, j, guarded[j]);
      } else {
        // A short run, frame by frame (see kChainedFrom): two frames at a
        // time, their four samples tested at once.
        GeneratorPair g = chain.generators;
        auto frameAt = [&](int32_t j, StereoValue x) KELDARRO_ALWAYS_INLINE_LAMBDA {
          guarded[j] = x;
          g = xorshiftStep(g);
          if constexpr (kDithered) pack(stepped[j], g.states);
          mixes[j] = resampleAndMix(chain, control, j, x);
        };
        int32_t j = 0;
        for (; j + 1 < count; j += 2) {
          StereoValue x0, x1;
          const Guard guard = loadTwoFrames(&inL[first + j], &inR[first + j], x0, x1);
          if (guard == Guard::kEverything) {
            x0 = lowReplacement(g.states);
            x1 = lowReplacement(xorshiftStep(g).states);
          } else if (guard != Guard::kNothing) {
            guardFrame<Math, Guard::kSomeInfinite>(x0, lowReplacement(g.states));
            guardFrame<Math, Guard::kSomeInfinite>(x1, lowReplacement(xorshiftStep(g).states));
          }
          frameAt(j, x0);
          frameAt(j + 1, x1);
        }
        if (j < count) {
          const int32_t i = first + j;
          StereoValue x = pairOf(static_cast<double>(inL[i]), static_cast<double>(inR[i]));
          if (!isMusic(x)) guardFrame<Math, Guard::kSomeInfinite>(x, lowReplacement(g.states));
          frameAt(j, x);
        }
        chain.generators = g;
      }
    }
    // The DC blocker and the filters, without the flushes in their
    // recursions unless a run has needed them lately; a run that needs them
    // goes through again with them.
    StageOutputs stageA = outputsOf(chain.stageA), stageB = outputsOf(chain.stageB);
    // Only what the pass needs is captured: the chain itself stays in
    // registers.
    const StereoValue clippedIn1 = chain.stageB.in1, clippedIn2 = chain.stageB.in2;
    const double* const gains = control.output();
    Sample* const runOutL = outL + first;
    Sample* const runOutR = outR + first;
    StereoValue dcState = chain.dcState;
    auto filter = [&stages, &stageA, &stageB, &scaledBlocked, &blocked, &mixes, &dcState, &constants, &filtered,
                   clippedIn1, clippedIn2, gains, runOutL, runOutR, count](auto flush) KELDARRO_ALWAYS_INLINE_LAMBDA {
      return filterRun<decltype(flush)::value>(stages, stageA, stageB, clippedIn1, clippedIn2, scaledBlocked, blocked,
                                               mixes, dcState, constants, gains, count, [&](int32_t j, StereoValue z) {
                                                 if constexpr (kDithered) {
                                                   filtered[j] = z;
                                                 } else {
                                                   runOutL[j] = leftOf(z);
                                                   runOutR[j] = rightOf(z);
                                                 }
                                               });
    };
    // The flushing form, which silence alone needs, out of the way of the
    // fast one.
    auto filterFlushing = [&filter]() __attribute__((noinline)) { return filter(Applied{}); };
    if (flushing || filter(Noted{})) {
      if (!flushing) stageA = outputsOf(chain.stageA), stageB = outputsOf(chain.stageB), dcState = chain.dcState;
      flushing = filterFlushing();
    }
    chain.dcState = dcState;
    const StereoValue blocked1 = blocked[count + kBefore - 1], blocked2 = blocked[count + kBefore - 2];
    // Stage B's inputs are the clipped outputs of stage A.
    chain.stageA = {blocked1, blocked2, stageA.out1, stageA.out2};
    chain.stageB = {softClip(stageA.out1), softClip(stageA.out2), stageB.out1, stageB.out2};
    // Whether a value overflowed is looked at once the run is through: a
    // stage output that is not finite leaves that stage's history not finite
    // for the rest of the run (b1 · out1 is then infinite or NaN in every
    // later frame), and with finite gains no other value can be. A run whose
    // stage A alone overflowed goes again too: the frame-by-frame pass gives
    // it its exact values whatever they are.
    const bool overflowed =
        !gainsFinite || !allLanes(isFinite(stageA.out1)) || !allLanes(isFinite(stageB.out1));
    if constexpr (kDithered) {
      if (!overflowed)
        ditherSpecial = ditherRun<Math>(filtered, stepped, count, outL + first, outR + first, ditherSpecial);
    }
    if (overflowed) {
      // The overflowed channels restart clean after their frame, which the
      // passes cannot know ahead: the run goes again frame by frame from its
      // start, on the inputs as guarded the first time, and writes every
      // output of the run anew.
      const GeneratorPair generators = chain.generators;
      if (first == 0)
        copyChain(loadChain(state), chain);
      else
        copyChain(runStart, chain);
      chain.generators = generators;
      for (int32_t j = 0; j < count; ++j) {
        const StereoValue mix = resampleAndMix(chain, control, j, guarded[j]);
        StereoValue z = clipAndStageB(chain, constants, control.output()[j], blockAndStageA(chain, constants, mix));
        const StereoMask finite = isFinite(z);
        if (!allLanes(finite)) {
          clearOverflowedChannels(chain, finite);
          z = keepWhere(finite, z);
        }
        storeSteppedFrame<Math>(z, kDithered ? unpacked(stepped[j]) : GeneratorPair{}, outL[first + j],
                               outR[first + j]);
      }
    }
  }
  runGuard.finish(chain.generators);
  chain.phase = controlPass.phase();
  storeChain(chain, state);
}

// The copy of the frames' code for the call: the leaping one for a long
// call of the 64-bit path, else the stepping one.
template <typename Math, typename Sample>
KELDARRO_ALWAYS_INLINE void processFramesLeapingOrNot(EngineState& state, const BlockValues& block,
                                                      GlideCache& glides, CallBuffers& buffers,
                                                      const Sample* const* inputs, Sample* const* outputs,
                                                      int32_t sampleFrames) {
  constexpr bool kLeapable = sizeof(Sample) == sizeof(double);
  if (kLeapable && sampleFrames >= kLeapFrom)
    processFrames<Math, kLeapable>(state, block, glides, buffers, inputs, outputs, sampleFrames);
  else
    processFrames<Math, false>(state, block, glides, buffers, inputs, outputs, sampleFrames);
}

// The same code twice: once for every SSE2 machine, and once in the VEX
// encoding where the CPU has it with fused multiply-adds and AVX2. VEX gives
// the same 128-bit operations on three operands, which saves the register
// copies SSE2 needs, the curve cubes go four lanes wide, and the input
// guard's generators eight (AVX2's integer operations); every operation and its
// rounding are the same, so are the output bits. The only fused operations
// are in the curve cubes (see paired_cube.h) and the curve reach
// (math::curveReachFused), where they give exact low parts of products or a
// tail whose rounding the cubes' test allows for, and those functions'
// results are correctly rounded either way: contraction stays off for the
// whole build.
template <typename Sample>
__attribute__((noinline)) void processFramesSse2(EngineState& state, const BlockValues& block,
                                                 GlideCache& glides, CallBuffers& buffers,
                                                 const Sample* const* inputs, Sample* const* outputs,
                                                 int32_t sampleFrames) {
  processFramesLeapingOrNot<BaselineMath>(state, block, glides, buffers, inputs, outputs, sampleFrames);
}

// clang takes the target as one string and knows no vector width per
// function; the width is a matter of speed only, never of the results.
#if defined(__clang__)
#define KELDARRO_VEX_TARGET target("avx2,fma")
#else
#define KELDARRO_VEX_TARGET target("avx2,fma,prefer-vector-width=128")
#endif

template <typename Sample>
__attribute__((noinline, KELDARRO_VEX_TARGET)) void processFramesVex(
    EngineState& state, const BlockValues& block, GlideCache& glides, CallBuffers& buffers,
    const Sample* const* inputs, Sample* const* outputs, int32_t sampleFrames) {
  processFramesLeapingOrNot<FusedMath>(state, block, glides, buffers, inputs, outputs, sampleFrames);
}

bool vexAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
}

bool baselineForced = false;

}  // namespace

void selectBaselineEncoding(bool baseline) { baselineForced = baseline; }

// The encoding is chosen here, off the audio path.
Engine::Engine(const SeedDraw& draw) : fusedEncoding_(!baselineForced && vexAvailable()) {
  state_.generatorL = drawSeed(draw);
  state_.generatorR = drawSeed(draw);
  new (runBuffersIn(runBuffers_)) CallBuffers;
}

template <typename Sample>
void Engine::process(const Sample* const* inputs, Sample* const* outputs, int32_t sampleFrames,
                     float sampleRate) {
  if (isUsableSampleRate(sampleRate)) sampleRate_ = sampleRate;
  const BlockValues block = setupBlock(state_, params_, sampleRate_, sampleFrames, setupCache_);
  if (sampleFrames <= 0) return;
  CallBuffers& buffers = *std::launder(runBuffersIn(runBuffers_));
  if (fusedEncoding_)
    processFramesVex(state_, block, glideCache_, buffers, inputs, outputs, sampleFrames);
  else
    processFramesSse2(state_, block, glideCache_, buffers, inputs, outputs, sampleFrames);
}

void Engine::processReplacing(const float* const* inputs, float* const* outputs,
                              int32_t sampleFrames, float sampleRate) {
  process(inputs, outputs, sampleFrames, sampleRate);
}

void Engine::processDoubleReplacing(const double* const* inputs, double* const* outputs,
                                    int32_t sampleFrames, float sampleRate) {
  process(inputs, outputs, sampleFrames, sampleRate);
}

}  // namespace keldarro
