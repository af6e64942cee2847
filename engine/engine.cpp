#include "engine.h"

#include "block_setup.h"
#include "generator.h"
#include "output_stage.h"
#include "signal_chain.h"

namespace keldarro {

Engine::Engine(const SeedDraw& draw) {
  state_.ditherSeedL = drawSeed(draw);
  state_.ditherSeedR = drawSeed(draw);
}

template <typename Sample>
void Engine::process(const Sample* const* inputs, Sample* const* outputs, int32_t sampleFrames,
                     float sampleRate) {
  const BlockValues block = setupBlock(state_, params_, sampleRate, sampleFrames, setupCache_);
  if (sampleFrames <= 0) return;
  const BlockConstants constants = blockConstants(state_, block);
  ChainState chain = loadChain(state_);
  CurveReachCache reach;
  const Sample* inL = inputs[0];
  const Sample* inR = inputs[1];
  Sample* outL = outputs[0];
  Sample* outR = outputs[1];
  for (int32_t i = 0; i < sampleFrames; ++i) {
    // Both inputs are read before either output is written: the host may
    // process in place.
    const StereoValue x = pairOf(static_cast<double>(inL[i]), static_cast<double>(inR[i]));
    const StereoValue z = runChain(chain, constants, reach, static_cast<double>(sampleFrames - 1 - i), x);
    storeFrame(z, chain.generators, outL[i], outR[i]);
  }
  storeChain(chain, state_);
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
