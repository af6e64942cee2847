// Calls a host makes on an instance, in the forms the lifetime tests repeat
// by the thousand.
#pragma once

#include "aeffect.h"

namespace keldarro::reliability {

inline void closeInstance(AEffect* e) { e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f); }

// The block getChunk hands out, and its size through `size` when asked.
inline const unsigned char* chunkOf(AEffect* e, VstInt32 index = 0, VstIntPtr* size = nullptr) {
  void* block = nullptr;
  const VstIntPtr got = e->dispatcher(e, effGetChunk, index, 0, &block, 0.0f);
  if (size != nullptr) *size = got;
  return static_cast<const unsigned char*>(block);
}

// What an instance goes through between creation and effClose in a host
// that scans it, opens it and plays a little; `n` varies the details.
inline void useBriefly(AEffect* e, int n) {
  char text[kVstMaxProgNameLen + 1];
  e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, n % 2 ? 48000.0f : 44100.0f);
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  e->setParameter(e, n % 6, 0.75f);
  e->dispatcher(e, effGetParamDisplay, n % 6, 0, text, 0.0f);
  char capability[] = "x2in2out";
  e->dispatcher(e, effCanDo, 0, 0, capability, 0.0f);
  float samples[2][16] = {{0.5f}, {-0.5f}};
  float* channels[2] = {samples[0], samples[1]};
  e->processReplacing(e, channels, channels, 16);
  chunkOf(e, n % 2);
  e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
}

}  // namespace keldarro::reliability
