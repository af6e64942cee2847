// Where the reliability drivers get their instances: the plug-in linked into
// the test program, or a built binary loaded as a host loads it. Only the
// linked-in plug-in lets a test look at the engine state behind the record.
#pragma once

#include "aeffect.h"
#include "engine_state.h"

namespace keldarro::reliability {

struct PluginUnderTest {
  VstPluginMainProc entry;
  // The engine state behind a record of this plug-in, or null when it cannot
  // be reached (a loaded binary).
  const EngineState* (*engineStateOf)(AEffect* effect);
};

}  // namespace keldarro::reliability
