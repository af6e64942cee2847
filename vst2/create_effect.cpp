#include "create_effect.h"

#include "keldarro.h"

AudioEffect* createEffectInstance(audioMasterCallback audioMaster) {
  try {
    return new keldarro::Keldarro(audioMaster);
  } catch (...) {
    // The new-expression has released the storage and every member built.
    return nullptr;
  }
}

namespace keldarro {

AEffect* pluginEntry(audioMasterCallback host) {
  if (host == nullptr) return nullptr;
  try {
    if (host(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  } catch (...) {
    return nullptr;
  }
  AudioEffect* effect = createEffectInstance(host);
  return effect != nullptr ? effect->getAeffect() : nullptr;
}

}  // namespace keldarro
