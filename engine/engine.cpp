#include "engine/engine.h"

#include <cstdint>
#include <new>
#include <type_traits>

#include "engine/block_setup.h"
#include "engine/run_buffers.h"
#include "engine/chain.h"
#include "engine/short_call.h"

namespace keldarro {

namespace {

static_assert(sizeof(CallBuffers) <= Engine::kRunBufferBytes && alignof(CallBuffers) <= Engine::kRunBufferAlignment,
              "the run buffers fit the room the engine keeps for them");
static_assert(std::is_trivially_destructible_v<CallBuffers>, "the engine never destroys its run buffers");

// Where in the engine's room the run buffers start.
CallBuffers* runBuffersIn(unsigned char* room) {
  constexpr std::uintptr_t kMask = Engine::kRunBufferAlignment - 1;
  return reinterpret_cast<CallBuffers*>((reinterpret_cast<std::uintptr_t>(room) + kMask) & ~kMask);
}

// Calls of at least this many frames leap the 64-bit path's generators over
// each run of music (see RunGuard in guard_pass.h); shorter ones step them
// frame by frame, as the dither always does. Each way is its own copy of the
// code.
constexpr int32_t kLeapFrom = 32;

// The copy of the frames' code for the call: the leaping one for a long
// call of the 64-bit path, else the stepping one.
template <typename Math, typename Sample>
KELDARRO_ALWAYS_INLINE void processFramesLeapingOrNot(EngineState& state, const CallSetup& setup,
                                                      GlideCache& glides, CallBuffers& buffers,
                                                      const Sample* const* inputs, Sample* const* outputs,
                                                      int32_t sampleFrames) {
  constexpr bool kLeapable = sizeof(Sample) == sizeof(double);
  if (kLeapable && sampleFrames >= kLeapFrom)
    processFrames<Math, kLeapable>(state, setup, glides, buffers, inputs, outputs, sampleFrames);
  else
    processFrames<Math, false>(state, setup, glides, buffers, inputs, outputs, sampleFrames);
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
__attribute__((noinline)) void processFramesSse2(EngineState& state, const CallSetup& setup,
                                                 GlideCache& glides, CallBuffers& buffers,
                                                 const Sample* const* inputs, Sample* const* outputs,
                                                 int32_t sampleFrames) {
  processFramesLeapingOrNot<BaselineMath>(state, setup, glides, buffers, inputs, outputs, sampleFrames);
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
    EngineState& state, const CallSetup& setup, GlideCache& glides, CallBuffers& buffers,
    const Sample* const* inputs, Sample* const* outputs, int32_t sampleFrames) {
  processFramesLeapingOrNot<FusedMath>(state, setup, glides, buffers, inputs, outputs, sampleFrames);
}

// A short call (short_call.h) in each encoding, setup and all, apart from
// the passes' code: it needs none of their registers saved, nor their stack
// frame, and the engine's process reaches it without a frame of its own
// (a jump). The setup's new glide ends go on in registers to the frames'
// control values. Each frame count has a function of its own, so that
// neither's registers wait on the other's.
template <int32_t kFrames, typename Math, typename Sample>
KELDARRO_ALWAYS_INLINE void setupAndShortCall(EngineState& state, const Parameters& params, SetupCache& setupCache,
                                              GlideCache& glides, float sampleRate, const Sample* const* inputs,
                                              Sample* const* outputs) {
  const CallSetup setup = setupBlock(state, params, sampleRate, kFrames, setupCache);
  shortCallOf<kFrames>(state, setup, glides.reaches<Math>(), inputs, outputs);
}

template <int32_t kFrames, typename Sample>
__attribute__((noinline)) void shortCallSse2(EngineState& state, const Parameters& params, SetupCache& setupCache,
                                             GlideCache& glides, float sampleRate, const Sample* const* inputs,
                                             Sample* const* outputs) {
  setupAndShortCall<kFrames, BaselineMath>(state, params, setupCache, glides, sampleRate, inputs, outputs);
}

template <int32_t kFrames, typename Sample>
__attribute__((noinline, KELDARRO_VEX_TARGET)) void shortCallVex(EngineState& state, const Parameters& params,
                                                                 SetupCache& setupCache, GlideCache& glides,
                                                                 float sampleRate, const Sample* const* inputs,
                                                                 Sample* const* outputs) {
  setupAndShortCall<kFrames, FusedMath>(state, params, setupCache, glides, sampleRate, inputs, outputs);
}

// A call of 1 to kShortCallFrames − 1 frames in the copy of the code for its
// frame count and encoding: each copy's loops are unrolled whole, its glide
// fractions constants.
template <typename Sample>
KELDARRO_ALWAYS_INLINE void processShortCall(EngineState& state, const Parameters& params, SetupCache& setupCache,
                                             GlideCache& glides, bool fused, float sampleRate,
                                             const Sample* const* inputs, Sample* const* outputs, int32_t frames) {
  static_assert(kShortCallFrames == 3, "a copy for each frame count below kShortCallFrames");
  if (fused) {
    if (frames == 1)
      shortCallVex<1>(state, params, setupCache, glides, sampleRate, inputs, outputs);
    else
      shortCallVex<2>(state, params, setupCache, glides, sampleRate, inputs, outputs);
  } else {
    if (frames == 1)
      shortCallSse2<1>(state, params, setupCache, glides, sampleRate, inputs, outputs);
    else
      shortCallSse2<2>(state, params, setupCache, glides, sampleRate, inputs, outputs);
  }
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

// Only the rate's check and the choice of the way: each way is a call of
// its own, so that this one needs no registers saved nor a stack frame, and
// reaches the short call by a jump.
template <typename Sample>
void Engine::process(const Sample* const* inputs, Sample* const* outputs, int32_t sampleFrames,
                     float sampleRate) {
  if (isUsableSampleRate(sampleRate)) sampleRate_ = sampleRate;
  if (sampleFrames > 0 && sampleFrames < kShortCallFrames)
    processShortCall(state_, params_, setupCache_, glideCache_, fusedEncoding_, sampleRate_, inputs, outputs,
                     sampleFrames);
  else
    processInRuns(inputs, outputs, sampleFrames);
}

// Every other call: the setup (an empty one has nothing more), then the passes.
template <typename Sample>
void Engine::processInRuns(const Sample* const* inputs, Sample* const* outputs, int32_t sampleFrames) {
  const CallSetup setup = setupBlock(state_, params_, sampleRate_, sampleFrames, setupCache_);
  if (sampleFrames <= 0) return;
  CallBuffers& buffers = *std::launder(runBuffersIn(runBuffers_));
  if (fusedEncoding_)
    processFramesVex(state_, setup, glideCache_, buffers, inputs, outputs, sampleFrames);
  else
    processFramesSse2(state_, setup, glideCache_, buffers, inputs, outputs, sampleFrames);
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
