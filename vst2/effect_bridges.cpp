/*
 * Carries calls from the host's plain function pointers into C++ methods. Each forwarding bridge
 * looks up the object first and does nothing, or answers 0, when the record or its object is null.
 * Exceptions are swallowed here, which leaves the host with the same neutral answer. Closing takes
 * a path of its own, because it also ends the object's life.
 */
#include "effect_bridges.h"

#include "audio_effect.h"

namespace vst2 {
namespace {

AudioEffect* objectOf(AEffect* effect) {
  return effect ? static_cast<AudioEffect*>(effect->object) : nullptr;
}

// `object` must not be null; dispatcherBridge has checked it. Dispatching effClose before the
// delete lets an overridden close() run while the derived object is still whole.
void closeAndDelete(AudioEffect* object, VstInt32 index, VstIntPtr value, void* ptr, float opt) {
  try {
    object->dispatcher(effClose, index, value, ptr, opt);
  } catch (...) {
    // The host is done with the object either way.
  }
  // Standing after the catch, this runs even when closing threw, so a failing close does not leak
  // the instance.
  delete object;
}

}  // namespace

VstIntPtr VSTCALLBACK dispatcherBridge(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                       void* ptr, float opt) {
  AudioEffect* object = objectOf(effect);
  if (object == nullptr) return 0;
  // Handled ahead of the general path, since the object may not be used once closeAndDelete
  // returns.
  if (opcode == effClose) {
    closeAndDelete(object, index, value, ptr, opt);
    return 1;
  }
  try {
    return object->dispatcher(opcode, index, value, ptr, opt);
  } catch (...) {
    return 0;
  }
}

void VSTCALLBACK accumulatingProcessBridge(AEffect* /*effect*/, float** /*inputs*/, float** /*outputs*/,
                                           VstInt32 /*sampleFrames*/) {}

void VSTCALLBACK processReplacingBridge(AEffect* effect, float** inputs, float** outputs,
                                        VstInt32 sampleFrames) {
  if (AudioEffect* object = objectOf(effect)) {
    try {
      // If this throws, the outputs keep whatever had been written up to then.
      object->processReplacing(inputs, outputs, sampleFrames);
    } catch (...) {
    }
  }
}

void VSTCALLBACK processDoubleReplacingBridge(AEffect* effect, double** inputs, double** outputs,
                                              VstInt32 sampleFrames) {
  if (AudioEffect* object = objectOf(effect)) {
    try {
      object->processDoubleReplacing(inputs, outputs, sampleFrames);
    } catch (...) {
    }
  }
}

void VSTCALLBACK setParameterBridge(AEffect* effect, VstInt32 index, float value) {
  if (AudioEffect* object = objectOf(effect)) {
    try {
      object->setParameter(index, value);
    } catch (...) {
    }
  }
}

float VSTCALLBACK getParameterBridge(AEffect* effect, VstInt32 index) {
  AudioEffect* object = objectOf(effect);
  if (object == nullptr) return 0.0f;
  try {
    return object->getParameter(index);
  } catch (...) {
    return 0.0f;
  }
}

}  // namespace vst2
