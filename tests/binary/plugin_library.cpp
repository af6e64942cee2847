#include "plugin_library.h"

#include "host_error.h"

namespace keldarro::testing {

PluginLibrary::PluginLibrary(const std::string& path) {
  try {
    library_ = std::make_unique<vst2host::DynamicLibrary>(pathSeenByThisProgram(path));
  } catch (const vst2host::HostError&) {
    // Not loaded: the tests report that themselves.
  }
}

VstPluginMainProc PluginLibrary::entry(const char* name) const {
  if (!library_) return nullptr;
  // Through the generic function type, which converts to any other without
  // a warning about the signatures.
  auto generic = reinterpret_cast<void (*)()>(library_->symbol(name));
  return reinterpret_cast<VstPluginMainProc>(generic);
}

#if defined(_WIN32)

std::string pathSeenByThisProgram(const std::string& buildPath) {
  if (buildPath.empty() || buildPath[0] != '/') return buildPath;
  std::string path = "Z:" + buildPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

#else

std::string pathSeenByThisProgram(const std::string& buildPath) { return buildPath; }

#endif

std::string fileNameOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace keldarro::testing
