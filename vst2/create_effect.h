// How an instance comes to be: what the exported entry point does.
#pragma once

#include "audio_effect.h"

// Creates one Keldarro for the host; null when it cannot be created, with
// everything acquired on the way released again.
AudioEffect* createEffectInstance(audioMasterCallback audioMaster);

namespace keldarro {

// The entry point's whole work: asks the host for its version (a host that
// answers 0 gets null and nothing is created), creates an instance and hands
// back its record, or null.
AEffect* pluginEntry(audioMasterCallback host);

}  // namespace keldarro
