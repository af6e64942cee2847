// The checks every loader makes of a plug-in file before loading it, and
// the path to hand the system's loader.
#pragma once

#include <string>

namespace vst2host {

// Throws HostError unless the path names a regular file; returns the
// path as the system's loader must get it (a bare file name means the file
// in the current folder, not one on the library search path).
std::string checkedPluginFile(const std::string& path);

}  // namespace vst2host
