// The name the program was started under, for the start of its messages:
// "plughost", or "vst2host" when started under its older name.
#pragma once

#include <string>

namespace vst2host {

// Takes the last part of argv[0], without a Windows ".exe".
void setProgramName(const char* argv0);
const std::string& programName();

}  // namespace vst2host
