// A host callback for tests: answers the version query and records every
// call a plug-in makes, so a test can see what was asked of the host.
#pragma once

#include <cstddef>
#include <vector>

#include "aeffect.h"

namespace keldarro::testing {

struct HostCall {
  bool withEffect;
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  void* ptr;
  float opt;
};

class RecordingHost {
 public:
  // Forgets the calls so far; later version queries get `versionAnswer`.
  static void reset(VstIntPtr versionAnswer = kVstVersion) {
    state().calls.clear();
    state().versionAnswer = versionAnswer;
  }

  static const std::vector<HostCall>& calls() { return state().calls; }

  static std::size_t count(VstInt32 opcode) {
    std::size_t n = 0;
    for (const HostCall& c : state().calls) n += c.opcode == opcode ? 1 : 0;
    return n;
  }

  static VstIntPtr VSTCALLBACK callback(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                        void* ptr, float opt) {
    state().calls.push_back({effect != nullptr, opcode, index, value, ptr, opt});
    return opcode == audioMasterVersion ? state().versionAnswer : 0;
  }

 private:
  struct State {
    std::vector<HostCall> calls;
    VstIntPtr versionAnswer = kVstVersion;
  };
  static State& state() {
    static State s;
    return s;
  }
};

}  // namespace keldarro::testing
