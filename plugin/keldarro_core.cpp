/*
 * Guards the engine against unusable sample rates and missing buffers, independently of any
 * plug-in format. The rate kept by setSampleRate is the one both process overloads hand to the
 * engine with each block.
 */
#include "keldarro_core.h"

#include <cstdlib>

#include "sample_rate_rule.h"

namespace keldarro {
namespace {

template <typename Sample>
bool hasStereoBuffers(const Sample* const* inputs, const Sample* const* outputs) {
  return inputs != nullptr && outputs != nullptr && inputs[0] != nullptr && inputs[1] != nullptr &&
         outputs[0] != nullptr && outputs[1] != nullptr;
}

}  // namespace

KeldarroCore::KeldarroCore() : engine_([] { return std::rand(); }), sampleRate_(kDefaultSampleRate) {}

bool KeldarroCore::setSampleRate(double rate) {
  // The bounds are checked on the rounded value, so a 64-bit rate a hair above the upper bound
  // passes if it rounds onto it.
  const float rounded = static_cast<float>(rate);
  if (!isAcceptedSampleRate(rounded)) return false;
  sampleRate_ = rounded;
  return true;
}

void KeldarroCore::process(const float* const* inputs, float* const* outputs, int32_t frames) {
  if (frames > 0 && !hasStereoBuffers(inputs, outputs)) return;
  engine_.processReplacing(inputs, outputs, frames, sampleRate_);
}

void KeldarroCore::process(const double* const* inputs, double* const* outputs, int32_t frames) {
  if (frames > 0 && !hasStereoBuffers(inputs, outputs)) return;
  engine_.processDoubleReplacing(inputs, outputs, frames, sampleRate_);
}

}  // namespace keldarro
