// A VST 3 module: the binary for this program's architecture inside a
// bundle (or a lone binary file), loaded, entered, and its factory taken.
#pragma once

#include <memory>
#include <string>

#include "dynamic_library.h"
#include "vst3_interfaces.h"

namespace vst2host {

// The bundle's architecture folder for this program: x86_64-linux,
// x86_64-win or x86-win.
const char* vst3ArchitectureFolder();

// `<bundle>/Contents/<architecture>/<bundle name without .vst3>` plus .so on
// Linux or .vst3 on Windows; a path that names a file is taken as it is.
// The path keeps the separator style of `location`.
std::string vst3BinaryPath(const std::string& location);

class Vst3Module {
 public:
  // Throws HostError when there is no binary, it does not load, lacks an
  // entry point, its entry call refuses, or it gives no factory.
  explicit Vst3Module(const std::string& location);
  // Releases the factory and makes the module's exit call.
  ~Vst3Module();
  Vst3Module(const Vst3Module&) = delete;
  Vst3Module& operator=(const Vst3Module&) = delete;

  vst3::IPluginFactory* factory() const { return factory_; }
  // The factory's second level, or null when it has none (held by the module).
  vst3::IPluginFactory2* factory2() const { return factory2_; }
  const std::string& binaryPath() const { return binaryPath_; }
  const DynamicLibrary& library() const { return *library_; }

 private:
  std::string binaryPath_;
  std::unique_ptr<DynamicLibrary> library_;
  vst3::IPluginFactory* factory_ = nullptr;
  vst3::IPluginFactory2* factory2_ = nullptr;
  void* exit_ = nullptr;
};

}  // namespace vst2host
