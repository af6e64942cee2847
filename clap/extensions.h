// The extension tables an instance hands out, each defined in its own file,
// and the lookup by identifier.
#pragma once

#include "clap_abi.h"

namespace keldarro::clap {

extern const clap_plugin_audio_ports_t kAudioPorts;
extern const clap_plugin_params_t kParams;
extern const clap_plugin_state_t kState;
extern const clap_plugin_latency_t kLatency;

// The table for `id`, or null for an identifier Keldarro does not speak.
const void* extensionFor(const char* id);

}  // namespace keldarro::clap
