// LV2 plug-ins through lilv: an Effect for a plug-in named by its URI (found
// on LV2_PATH, or lilv's default search path) or by the path of its bundle
// folder. The host gives a plug-in the urid map and unmap features and
// separate audio buffers; control inputs are its parameters, by symbol.
#pragma once

#include <memory>
#include <string>

#include "effect.h"

namespace vst2host {

// `location` is a URI (a scheme, then a colon: "urn:...", "http://...") or
// else a bundle folder. Throws HostError when nothing is found there, when a bundle holds more
// than one plug-in (their URIs are named), or when the plug-in needs what
// this host lacks (a feature, a port type).
std::unique_ptr<Effect> openLv2Effect(const std::string& location);

}  // namespace vst2host
