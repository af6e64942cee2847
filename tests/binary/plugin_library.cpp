#include "plugin_library.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace keldarro::testing {

#if defined(_WIN32)

PluginLibrary::PluginLibrary(const std::string& path)
    : handle_(reinterpret_cast<void*>(LoadLibraryA(pathSeenByThisProgram(path).c_str()))) {}

PluginLibrary::~PluginLibrary() {
  if (handle_) FreeLibrary(static_cast<HMODULE>(handle_));
}

VstPluginMainProc PluginLibrary::entry(const char* name) const {
  if (!handle_) return nullptr;
  // Through the generic function type, which converts to any other without
  // a warning about the signatures.
  auto generic = reinterpret_cast<void (*)()>(GetProcAddress(static_cast<HMODULE>(handle_), name));
  return reinterpret_cast<VstPluginMainProc>(generic);
}

std::string pathSeenByThisProgram(const std::string& buildPath) {
  if (buildPath.empty() || buildPath[0] != '/') return buildPath;
  std::string path = "Z:" + buildPath;
  for (char& c : path)
    if (c == '/') c = '\\';
  return path;
}

#else

PluginLibrary::PluginLibrary(const std::string& path)
    : handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {}

PluginLibrary::~PluginLibrary() {
  if (handle_) dlclose(handle_);
}

VstPluginMainProc PluginLibrary::entry(const char* name) const {
  return handle_ ? reinterpret_cast<VstPluginMainProc>(dlsym(handle_, name)) : nullptr;
}

std::string pathSeenByThisProgram(const std::string& buildPath) { return buildPath; }

#endif

std::string fileNameOf(const std::string& path) {
  const std::string::size_type slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace keldarro::testing
