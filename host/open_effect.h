// Opens an effect of any format from where it lives, choosing the loader by
// the location: a `.clap` file is CLAP, a `.vst3` bundle VST 3, a `.lv2`
// bundle or an LV2 URI LV2, and any other file VST 2.
#pragma once

#include <memory>
#include <string>

#include "effect.h"

namespace vst2host {

// The format the location names ("VST 2", "CLAP", "LV2", "VST 3"), without
// loading anything.
std::string formatOfLocation(const std::string& location);

// Throws HostError when the loader fails, or when this host was built
// without the format the location names.
std::unique_ptr<Effect> openEffect(const std::string& location);

}  // namespace vst2host
