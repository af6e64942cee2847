// A built plug-in binary, loaded the way a host loads it: dlopen on Linux,
// LoadLibrary on Windows, then the entry point looked up by name.
#pragma once

#include <string>

#include "aeffect.h"

namespace keldarro::testing {

class PluginLibrary {
 public:
  explicit PluginLibrary(const std::string& path);
  ~PluginLibrary();

  PluginLibrary(const PluginLibrary&) = delete;
  PluginLibrary& operator=(const PluginLibrary&) = delete;

  bool loaded() const { return handle_ != nullptr; }
  // The exported function of that name, or null.
  VstPluginMainProc entry(const char* name) const;

 private:
  void* handle_;
};

// A path on the build machine as this program sees it. Windows builds run
// under Wine, which shows the build machine's root as drive Z:.
std::string pathSeenByThisProgram(const std::string& buildPath);

// The file name at the end of a path.
std::string fileNameOf(const std::string& path);

}  // namespace keldarro::testing
