/*
 * Builds the record a host holds and answers the basic opcodes. The constructor points the
 * record's functions at the bridges and stores the object in it, so a host call runs from record
 * to bridge to a virtual method. Derived dispatchers pass on what they do not handle, and an
 * opcode unknown here as well is answered with 0.
 */
#include "audio_effect.h"

#include <cmath>
#include <cstring>

#include "bounded_copy.h"
#include "effect_bridges.h"

AudioEffect::AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : audioMaster(audioMaster), numPrograms(numPrograms), numParams(numParams) {
  // The record has no initializer of its own. Clearing it first gives setFlag an empty set of
  // flags to work on and leaves the delay, the unique ID and the reserved fields at zero.
  std::memset(&cEffect, 0, sizeof cEffect);
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = vst2::dispatcherBridge;
  cEffect.process = vst2::accumulatingProcessBridge;
  cEffect.setParameter = vst2::setParameterBridge;
  cEffect.getParameter = vst2::getParameterBridge;
  cEffect.numPrograms = numPrograms;
  cEffect.numParams = numParams;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.version = 1;
  cEffect.processReplacing = vst2::processReplacingBridge;
  cEffect.processDoubleReplacing = vst2::processDoubleReplacingBridge;
}

AudioEffect::~AudioEffect() = default;

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  char* text = static_cast<char*>(ptr);
  switch (opcode) {
    case effOpen: open(); return 0;
    // dispatcherBridge ignores this result and answers 1 itself, even if close() throws.
    case effClose: close(); return 1;
    case effSetProgram:
      // With no programs no number is valid; the check is made on the full
      // width so that a 64-bit value cannot wrap into range.
      if (isProgramNumber(value)) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName: setProgramName(text); return 0;
    case effGetProgramName: getProgramName(text); return 0;
    case effGetParamLabel: getParameterLabel(index, text); return 0;
    case effGetParamDisplay: getParameterDisplay(index, text); return 0;
    case effGetParamName: getParameterName(index, text); return 0;
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
    case effMainsChanged:
      if (value == 0)
        suspend();
      else
        resume();
      return 0;
    case effIdentify: return fourCharCode('N', 'v', 'E', 'f');
    // The byte count is the return value; `index` serves as the preset switch.
    case effGetChunk: return getChunk(static_cast<void**>(ptr), index != 0);
    case effSetChunk: return setChunk(ptr, static_cast<VstInt32>(value), index != 0);
    default: return 0;
  }
}

void AudioEffect::getProgramName(char* name) { boundedCopy(name, "", kVstMaxProgNameLen); }

void AudioEffect::getParameterLabel(VstInt32 /*index*/, char* label) {
  boundedCopy(label, "", kVstMaxParamStrLen);
}

void AudioEffect::getParameterDisplay(VstInt32 /*index*/, char* text) {
  boundedCopy(text, "", kVstMaxParamStrLen);
}

void AudioEffect::getParameterName(VstInt32 /*index*/, char* text) {
  boundedCopy(text, "", kVstMaxParamStrLen);
}

void AudioEffect::setSampleRate(float newSampleRate) {
  // The finite test is needed beside the comparison: NaN < 1000 is false, so NaN would pass the
  // second test alone, as would positive infinity. A rate of exactly 1000 is accepted.
  if (!std::isfinite(newSampleRate) || newSampleRate < kMinimumSampleRate) return;
  sampleRate = newSampleRate;
}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  // A missing host and a host that answers 0 look the same to the caller.
  return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

// Changes just the bits in `flag`: with 0x30 set, clearing 0x10 leaves 0x20.
void AudioEffect::setFlag(VstInt32 flag, bool state) {
  if (state)
    cEffect.flags |= flag;
  else
    cEffect.flags &= ~flag;
}
