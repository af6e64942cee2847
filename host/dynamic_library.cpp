#include "dynamic_library.h"

#include "host_error.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <dlfcn.h>
#endif

namespace vst2host {
namespace {

#ifdef _WIN32
std::string lastSystemError() {
  const DWORD code = GetLastError();
  char* text = nullptr;
  const DWORD length = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
      0, reinterpret_cast<char*>(&text), 0, nullptr);
  std::string message = length > 0 && text != nullptr ? std::string(text, length) : "error " + std::to_string(code);
  if (text != nullptr) LocalFree(text);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.')) {
    message.pop_back();
  }
  return message;
}
#endif

}  // namespace

DynamicLibrary::DynamicLibrary(const std::string& path) : path_(path) {
#ifdef _WIN32
  // No "cannot find DLL" dialog box on a machine with nobody to click it.
  const UINT previousMode = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
  handle_ = reinterpret_cast<void*>(LoadLibraryA(path.c_str()));
  const std::string reason = handle_ == nullptr ? lastSystemError() : std::string();
  SetErrorMode(previousMode);
  if (handle_ == nullptr) throw HostError("cannot load " + path + ": " + reason);
#else
  // RTLD_LOCAL keeps two plug-ins' same-named symbols apart; RTLD_NOW
  // reports a missing dependency here instead of as a crash mid-render.
  handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle_ == nullptr) {
    const char* reason = dlerror();
    throw HostError("cannot load " + path + ": " + (reason != nullptr ? reason : "unknown reason"));
  }
#endif
}

void* DynamicLibrary::symbol(const char* name) const {
  if (handle_ == nullptr) return nullptr;
#ifdef _WIN32
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle_), name));
#else
  return dlsym(handle_, name);
#endif
}

}  // namespace vst2host
