#include "descriptor.h"

#include "product.h"

namespace keldarro::clap {
namespace {

// Category first, then what it does, then the channel layout.
const char* const kFeatures[] = {CLAP_PLUGIN_FEATURE_AUDIO_EFFECT, CLAP_PLUGIN_FEATURE_FILTER,
                                 CLAP_PLUGIN_FEATURE_DISTORTION, CLAP_PLUGIN_FEATURE_STEREO, nullptr};

}  // namespace

// Empty texts rather than null ones: hosts copy the optional fields too.
const clap_plugin_descriptor_t kDescriptor = {
    CLAP_VERSION, kPluginId, kEffectName, kVendorName, "", "", "", kVersionText, "", kFeatures,
};

}  // namespace keldarro::clap
