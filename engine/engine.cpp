#include "engine.h"

#include "block_setup.h"
#include "generator.h"
#include "output_stage.h"
#include "signal_chain.h"

namespace keldarro {

namespace {

// The frames of one call through the chain, after the setup.
template <bool kFusedCubes, typename Sample>
KELDARRO_ALWAYS_INLINE void processFrames(EngineState& state, const BlockValues& block, const Sample* const* inputs,
                                          Sample* const* outputs, int32_t sampleFrames) {
  const BlockConstants constants = blockConstants(state, block);
  ChainState chain = loadChain(state);
  CurveReachCache reach;
  const Sample* inL = inputs[0];
  const Sample* inR = inputs[1];
  Sample* outL = outputs[0];
  Sample* outR = outputs[1];
  double phase = state.phase;
  // The block goes through in runs of frames, each in passes that keep the
  // work of one frame short so that many frames can be in flight at once:
  // the control values, then the resampler and mix, then the filters. Every
  // value is the one the frame-by-frame order gives.
  constexpr int32_t kRun = 32;
  // One spare frame: an odd run's glide pass fills a pair.
  ControlRun<kRun + 1> control;
  StereoValue guarded[kRun], mixed[kRun];
  GeneratorPair stepped[kRun];
  for (int32_t first = 0; first < sampleFrames; first += kRun) {
    const int32_t count = sampleFrames - first < kRun ? sampleFrames - first : kRun;
    controlRun<kFusedCubes>(control, phase, constants, reach, static_cast<double>(sampleFrames - 1 - first), count);

    // Where an overflow sends the run back to: the state at its start.
    const ChainState runStart = chain;
    // Every input of the run is read before any output of it is written:
    // the host may process in place.
    for (int32_t j = 0; j < count; ++j) {
      const int32_t i = first + j;
      const StereoValue x = guardInput(pairOf(static_cast<double>(inL[i]), static_cast<double>(inR[i])),
                                       chain.generators);
      chain.generators = xorshiftStep(chain.generators);
      guarded[j] = x;
      stepped[j] = chain.generators;
      mixed[j] = resampleAndMix(chain, control.frames[j], x);
    }
    // Stage A runs one frame ahead of stage B, so that each step of the loop
    // holds two short recursions side by side instead of one long chain.
    bool overflowed = false;
    StereoValue y = blockAndStageA(chain, constants, mixed[0]);
    for (int32_t j = 0; j < count; ++j) {
      const StereoValue clipperInput = y;
      if (j + 1 < count) y = blockAndStageA(chain, constants, mixed[j + 1]);
      const StereoValue z = clipAndStageB(chain, constants, control.frames[j], clipperInput);
      if (!allLanes(isFinite(z))) {
        overflowed = true;
        break;
      }
      storeSteppedFrame(z, stepped[j], outL[first + j], outR[first + j]);
    }
    if (overflowed) {
      // The overflowed channels restart clean after their frame, which the
      // passes cannot know ahead: the run goes again frame by frame from its
      // start, on the inputs as guarded the first time.
      const GeneratorPair generators = chain.generators;
      chain = runStart;
      chain.generators = generators;
      for (int32_t j = 0; j < count; ++j) {
        const StereoValue mix = resampleAndMix(chain, control.frames[j], guarded[j]);
        StereoValue z = clipAndStageB(chain, constants, control.frames[j], blockAndStageA(chain, constants, mix));
        const StereoMask finite = isFinite(z);
        if (!allLanes(finite)) {
          clearOverflowedChannels(chain, finite);
          z = keepWhere(finite, z);
        }
        storeSteppedFrame(z, stepped[j], outL[first + j], outR[first + j]);
      }
    }
  }
  chain.phase = phase;
  storeChain(chain, state);
}

// The same code twice: once for every SSE2 machine, and once in the VEX
// encoding where the CPU has it with fused multiply-adds. VEX gives the same
// 128-bit operations on three operands, which saves the register copies SSE2
// needs; every operation and its rounding are the same, so are the output
// bits. The only fused operations are the exact low parts of the curve
// cubes (see paired_cube.h): contraction stays off for the whole build.
template <typename Sample>
__attribute__((noinline)) void processFramesSse2(EngineState& state, const BlockValues& block,
                                                 const Sample* const* inputs, Sample* const* outputs,
                                                 int32_t sampleFrames) {
  processFrames<false>(state, block, inputs, outputs, sampleFrames);
}

// clang takes the target as one string and knows no vector width per
// function; the width is a matter of speed only, never of the results.
#if defined(__clang__)
#define KELDARRO_VEX_TARGET target("avx,fma")
#else
#define KELDARRO_VEX_TARGET target("avx,fma,prefer-vector-width=128")
#endif

template <typename Sample>
__attribute__((noinline, KELDARRO_VEX_TARGET)) void processFramesVex(
    EngineState& state, const BlockValues& block, const Sample* const* inputs, Sample* const* outputs,
    int32_t sampleFrames) {
  processFrames<true>(state, block, inputs, outputs, sampleFrames);
}

bool vexAvailable() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("avx") && __builtin_cpu_supports("fma");
}

bool baselineForced = false;

}  // namespace

void selectBaselineEncoding(bool baseline) { baselineForced = baseline; }

// The encoding is chosen here, off the audio path.
Engine::Engine(const SeedDraw& draw) : fusedEncoding_(!baselineForced && vexAvailable()) {
  state_.ditherSeedL = drawSeed(draw);
  state_.ditherSeedR = drawSeed(draw);
}

template <typename Sample>
void Engine::process(const Sample* const* inputs, Sample* const* outputs, int32_t sampleFrames,
                     float sampleRate) {
  const BlockValues block = setupBlock(state_, params_, sampleRate, sampleFrames, setupCache_);
  if (sampleFrames <= 0) return;
  if (fusedEncoding_)
    processFramesVex(state_, block, inputs, outputs, sampleFrames);
  else
    processFramesSse2(state_, block, inputs, outputs, sampleFrames);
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
