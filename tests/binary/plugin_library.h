// A built plug-in binary, loaded the way a host loads it, through the host
// library's loader (dlopen on Linux, LoadLibrary on Windows), then the entry
// point looked up by name.
#pragma once

#include <memory>
#include <string>

#include "aeffect.h"
#include "dynamic_library.h"

namespace keldarro::testing {

class PluginLibrary {
 public:
  // A path that cannot be loaded gives an instance that is not loaded().
  explicit PluginLibrary(const std::string& path);

  bool loaded() const { return library_ != nullptr; }
  // The exported function of that name, or null.
  VstPluginMainProc entry(const char* name) const;

 private:
  std::unique_ptr<vst2host::DynamicLibrary> library_;
};

// A path on the build machine as this program sees it. Windows builds run
// under Wine, which shows the build machine's root as drive Z:.
std::string pathSeenByThisProgram(const std::string& buildPath);

// The file name at the end of a path.
std::string fileNameOf(const std::string& path);

}  // namespace keldarro::testing
