// A shared library loaded into the process (a .so through dlopen, a .dll
// through LoadLibrary) for the rest of the process's life. Plug-ins are
// never unloaded: one that leaves a thread or an exit handler behind would
// otherwise run in unmapped code, and loading the same file again only
// raises the system's reference count.
#pragma once

#include <string>

namespace vst2host {

class DynamicLibrary {
 public:
  // Throws HostError naming the path and the system's reason.
  explicit DynamicLibrary(const std::string& path);

  // The exported function or object of that name, or nullptr.
  void* symbol(const char* name) const;

  const std::string& path() const { return path_; }
  // The system's handle (dlopen's or LoadLibrary's), for module entry calls
  // that ask for it.
  void* handle() const { return handle_; }

 private:
  std::string path_;
  void* handle_ = nullptr;
};

}  // namespace vst2host
