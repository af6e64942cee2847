// Helpers for driving a Keldarro the way a host does: through its record.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "keldarro.h"
#include "recording_host.h"

namespace keldarro::testing {

// Each instance is closed through the record, as a host closes it.
struct ClosesThroughRecord {
  void operator()(Keldarro* k) const {
    AEffect* r = k->getAeffect();
    r->dispatcher(r, effClose, 0, 0, nullptr, 0.0f);
  }
};
using Instance = std::unique_ptr<Keldarro, ClosesThroughRecord>;

inline Instance makeInstance(std::pmr::memory_resource* chunkMemory = std::pmr::new_delete_resource()) {
  return Instance(new Keldarro(RecordingHost::callback, chunkMemory));
}

inline VstIntPtr dispatch(Keldarro& k, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                          void* ptr = nullptr, float opt = 0.0f) {
  AEffect* r = k.getAeffect();
  return r->dispatcher(r, opcode, index, value, ptr, opt);
}

// A text the plug-in wrote through `opcode`, from a buffer that starts full
// of 'X' so that a missing write shows.
struct TextAnswer {
  VstIntPtr result;
  std::string text;
  bool untouched;
};

inline TextAnswer askText(Keldarro& k, VstInt32 opcode, VstInt32 index = 0) {
  char buffer[80];
  std::memset(buffer, 'X', sizeof buffer);
  buffer[sizeof buffer - 1] = '\0';
  const VstIntPtr result = dispatch(k, opcode, index, 0, buffer);
  return {result, buffer, buffer[0] == 'X'};
}

inline void setParameter(Keldarro& k, VstInt32 index, float value) {
  AEffect* r = k.getAeffect();
  r->setParameter(r, index, value);
}

inline float getParameter(Keldarro& k, VstInt32 index) {
  AEffect* r = k.getAeffect();
  return r->getParameter(r, index);
}

inline uint32_t bitsOf(float value) {
  uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

}  // namespace keldarro::testing
