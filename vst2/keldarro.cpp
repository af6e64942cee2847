#include "keldarro.h"

#include "bounded_copy.h"
#include "identity.h"

namespace keldarro {

Keldarro::Keldarro(audioMasterCallback host, std::pmr::memory_resource* chunkMemory)
    : AudioEffectX(host, kNumPrograms, kNumParameters),
      programName{},
      capabilities{},
      core(),
      handedOutChunk(chunkMemory) {
  for (const char* capability : kCapabilities) capabilities.emplace(capability);
  setNumInputs(kNumInputs);
  setNumOutputs(kNumOutputs);
  setUniqueID(kUniqueId);
  canProcessReplacing(true);
  canDoubleReplacing(true);
  programsAreChunks(true);
  boundedCopy(programName, kDefaultProgramName, kVstMaxProgNameLen);
}

Keldarro::~Keldarro() = default;

// The base keeps the rate the host reads back; the core decides which rates
// are taken, so the two never disagree.
void Keldarro::setSampleRate(float newSampleRate) {
  if (core.setSampleRate(newSampleRate)) AudioEffectX::setSampleRate(newSampleRate);
}

void Keldarro::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  core.process(inputs, outputs, sampleFrames);
}

void Keldarro::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
  core.process(inputs, outputs, sampleFrames);
}

}  // namespace keldarro
