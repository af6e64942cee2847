// The signal engine: parameters in, stereo blocks through the chain, out.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/block_setup.h"
#include "engine/curve_resampler.h"
#include "engine/engine_state.h"
#include "engine/glide_cache.h"
#include "engine/math_policies.h"
#include "engine/parameters.h"
#include "engine/seed_draw.h"

namespace keldarro {

// An engine processes in the VEX encoding with fused multiply-adds where the
// CPU has them (the same bits, fewer instructions), chosen when the engine is
// constructed. Tests pass true to make engines constructed afterwards run the
// SSE2 code on such a CPU as well; not to be called while engines are being
// constructed on other threads.
void selectBaselineEncoding(bool baseline);

class Engine {
 public:
  // Sets every member to its value at construction and draws the left, then
  // the right generator seed from `draw`.
  explicit Engine(const SeedDraw& draw);

  Parameters& parameters() { return params_; }
  const Parameters& parameters() const { return params_; }

  // One host block of 32-bit samples: setup, then each frame through the
  // chain, dithered and rounded to float. Inputs and outputs may alias. A
  // sample rate that is not usable (see isUsableSampleRate) counts as the
  // last usable one given, 44100 Hz before any.
  void processReplacing(const float* const* inputs, float* const* outputs,
                        int32_t sampleFrames, float sampleRate);
  // The same with 64-bit samples, stored without dither.
  void processDoubleReplacing(const double* const* inputs, double* const* outputs,
                              int32_t sampleFrames, float sampleRate);

  // The running state, for inspection (tests, diagnostics).
  const EngineState& state() const { return state_; }
  EngineState& state() { return state_; }

 private:
  template <typename Sample>
  void process(const Sample* const* inputs, Sample* const* outputs,
               int32_t sampleFrames, float sampleRate);
  template <typename Sample>
  __attribute__((noinline)) void processInRuns(const Sample* const* inputs, Sample* const* outputs,
                                               int32_t sampleFrames);

  Parameters params_;
  EngineState state_;
  SetupCache setupCache_;
  // What a call's glide keeps for the next ones, the curve reaches of the
  // last rates among it: short calls (see short_call.h) share those.
  GlideCache glideCache_;
  float sampleRate_ = 44100.0f;
  bool fusedEncoding_;

 public:
  // Room for what the passes over a run of frames hand on to each other
  // (laid out in engine.cpp): in the engine rather than on the stack of the
  // calling thread, which some hosts make small. The buffers start at the
  // first multiple of kRunBufferAlignment in it, so that the engine asks no
  // more alignment of whoever allocates it than its plain members do:
  // 32-bit Windows' malloc gives 8 bytes where the compiler takes new to
  // give 16.
  static constexpr std::size_t kRunBufferBytes = 28272;
  static constexpr std::size_t kRunBufferAlignment = 64;

 private:
  unsigned char runBuffers_[kRunBufferBytes + kRunBufferAlignment - 1];
};

}  // namespace keldarro
