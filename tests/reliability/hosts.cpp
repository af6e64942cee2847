#include "hosts.h"

namespace keldarro::reliability {

VstIntPtr VSTCALLBACK quietHost(AEffect* /*effect*/, VstInt32 opcode, VstInt32 /*index*/, VstIntPtr /*value*/,
                                void* /*ptr*/, float /*opt*/) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

VstIntPtr VSTCALLBACK refusingHost(AEffect* /*effect*/, VstInt32 /*opcode*/, VstInt32 /*index*/, VstIntPtr /*value*/,
                                   void* /*ptr*/, float /*opt*/) {
  return 0;
}

}  // namespace keldarro::reliability
