// The functions the AEffect record points to: the host calls them with the
// record, they find the object through `object` and call its operations.
// Each catches every exception: nothing may unwind into a host.
#pragma once

#include "aeffect.h"

namespace vst2 {

// Passes every opcode on unchanged; on effClose it then deletes the object
// through its virtual destructor and answers 1.
VstIntPtr VSTCALLBACK dispatcherBridge(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value,
                                       void* ptr, float opt);

// The deprecated accumulating entry. It does nothing, and it is a function of
// its own: some hosts take a `process` equal to `processReplacing` as the
// mark of a broken plug-in.
void VSTCALLBACK accumulatingProcessBridge(AEffect* effect, float** inputs, float** outputs,
                                           VstInt32 sampleFrames);

void VSTCALLBACK processReplacingBridge(AEffect* effect, float** inputs, float** outputs,
                                        VstInt32 sampleFrames);
void VSTCALLBACK processDoubleReplacingBridge(AEffect* effect, double** inputs, double** outputs,
                                              VstInt32 sampleFrames);
void VSTCALLBACK setParameterBridge(AEffect* effect, VstInt32 index, float value);
float VSTCALLBACK getParameterBridge(AEffect* effect, VstInt32 index);

}  // namespace vst2
