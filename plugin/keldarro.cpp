/*
 * Connects a VST 2.4 host to the engine. The constructor announces channels, unique number, chunk
 * support and both replacing modes to the host; the two process calls then check the host's
 * buffers and pass them on with the host's current sample rate. Parameter and state calls work on
 * the same `engine` member.
 */
#include "keldarro.h"

#include <cstdlib>

#include "bounded_copy.h"
#include "identity.h"

namespace keldarro {
namespace {

// The outer arrays are tested before their elements, since && stops before a null array would be
// read.
template <typename Sample>
bool hasStereoBuffers(Sample** inputs, Sample** outputs) {
  return inputs != nullptr && outputs != nullptr && inputs[0] != nullptr && inputs[1] != nullptr &&
         outputs[0] != nullptr && outputs[1] != nullptr;
}

}  // namespace

Keldarro::Keldarro(audioMasterCallback host, std::pmr::memory_resource* chunkMemory)
    : AudioEffectX(host, kNumPrograms, kNumParameters),
      programName{},
      capabilities{},
      engine([] { return std::rand(); }),
      handedOutChunk(chunkMemory) {
  for (const char* capability : kCapabilities) capabilities.emplace(capability);
  setNumInputs(kNumInputs);
  setNumOutputs(kNumOutputs);
  setUniqueID(kUniqueId);
  canProcessReplacing(true);
  canDoubleReplacing(true);
  programsAreChunks(true);
  // The limit leaves out the terminator, so `programName` must hold kVstMaxProgNameLen + 1
  // characters.
  boundedCopy(programName, kDefaultProgramName, kVstMaxProgNameLen);
}

Keldarro::~Keldarro() = default;

// With frames to process, missing buffers leave the call without effect; an
// empty call still reaches the engine, which moves its glides on.
void Keldarro::processReplacing(float** inputs, float** outputs, VstInt32 sampleFrames) {
  if (sampleFrames > 0 && !hasStereoBuffers(inputs, outputs)) return;
  engine.processReplacing(inputs, outputs, sampleFrames, getSampleRate());
}

void Keldarro::processDoubleReplacing(double** inputs, double** outputs, VstInt32 sampleFrames) {
  if (sampleFrames > 0 && !hasStereoBuffers(inputs, outputs)) return;
  engine.processDoubleReplacing(inputs, outputs, sampleFrames, getSampleRate());
}

}  // namespace keldarro
