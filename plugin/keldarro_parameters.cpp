// The six parameters as the host lists, shows, sets and reads them.
#include <cmath>

#include "bounded_copy.h"
#include "float2string.h"
#include "keldarro.h"

namespace keldarro {
namespace {

constexpr const char* kParameterNames[kNumParameters] = {"Cutoff",  "Over",  "Under",
                                                         "Meltdwn", "Drive", "Output"};

bool isParameterIndex(VstInt32 index) {
  return static_cast<uint32_t>(index) < static_cast<uint32_t>(kNumParameters);
}

}  // namespace

// A NaN would make the curve resampler's phase NaN for the rest of the
// instance's life, so it is refused; infinite and out-of-range values are
// stored as they come.
void Keldarro::setParameter(VstInt32 index, float value) {
  if (std::isnan(value)) return;
  engine.parameters().set(index, value);
}

float Keldarro::getParameter(VstInt32 index) { return engine.parameters().get(index); }

void Keldarro::getParameterName(VstInt32 index, char* text) {
  if (isParameterIndex(index)) boundedCopy(text, kParameterNames[index], kVstMaxParamStrLen);
}

void Keldarro::getParameterLabel(VstInt32 index, char* label) {
  if (isParameterIndex(index)) boundedCopy(label, "", kVstMaxParamStrLen);
}

void Keldarro::getParameterDisplay(VstInt32 index, char* text) {
  if (isParameterIndex(index)) float2string(engine.parameters().get(index), text, kVstMaxParamStrLen);
}

}  // namespace keldarro
