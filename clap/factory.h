// The plug-in factory: one plug-in, created for compatible hosts only.
#pragma once

#include "clap_abi.h"

namespace keldarro::clap {

extern const clap_plugin_factory_t kFactory;

// What the entry's get_factory answers: the factory for its identifier,
// null for any other.
const void* factoryFor(const char* id);

}  // namespace keldarro::clap
