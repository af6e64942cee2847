// The host callbacks the reliability drivers hand to the entry point.
#pragma once

#include "aeffect.h"

namespace keldarro::reliability {

// Answers the version query with the current interface version and every
// other request with 0.
VstIntPtr VSTCALLBACK quietHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                float opt);
// Answers everything, the version query included, with 0: a host the
// plug-in must refuse to be created for.
VstIntPtr VSTCALLBACK refusingHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                   float opt);

}  // namespace keldarro::reliability
