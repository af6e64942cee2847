// What a CLAP host lists before it creates an instance: the descriptor.
#pragma once

#include "clap_abi.h"

namespace keldarro::clap {

// Reverse-DNS under the vendor's name; it identifies Keldarro in every saved
// project, so it never changes.
constexpr const char* kPluginId = "com.quillfen.keldarro";

extern const clap_plugin_descriptor_t kDescriptor;

}  // namespace keldarro::clap
