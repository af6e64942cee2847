// A state file: the bytes an effect saves, exactly as it saved them, with
// no header of the host's. Which effect they belong to is the user's to
// know; the effect checks them when it loads them.
#pragma once

#include <string>
#include <vector>

namespace vst2host {

// Throws HostError for a missing, unreadable or implausibly large file.
std::vector<unsigned char> readStateFile(const std::string& path);

}  // namespace vst2host
