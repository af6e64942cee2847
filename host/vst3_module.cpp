/*
 * Finds the binary for a VST 3 location, loads it, and runs the module's life cycle. The
 * constructor resolves the entry points, makes the entry call, and only then asks for the factory;
 * the destructor undoes this in reverse. A constructor that throws gets no destructor call, so
 * each failure path has to leave the module in order itself.
 */
#include "vst3_module.h"

#include <sys/stat.h>

#include "host_error.h"

namespace vst2host {

using namespace vst3;

namespace {

// Through the generic function type, which converts to any other without a
// warning about the signatures.
template <typename Function>
Function functionAt(void* address) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(address));
}

bool isDirectory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && (info.st_mode & S_IFMT) == S_IFDIR;
}

}  // namespace

const char* vst3ArchitectureFolder() {
#if defined(_WIN32) && defined(__x86_64__)
  return "x86_64-win";
#elif defined(_WIN32)
  return "x86-win";
#else
  return "x86_64-linux";
#endif
}

// On Linux the folder /p/Foo.vst3/ becomes /p/Foo.vst3/Contents/x86_64-linux/Foo.so. A path that
// does not exist is no directory either, so it comes back unchanged and the failure shows when
// loading.
std::string vst3BinaryPath(const std::string& location) {
  // With a trailing separator left on, the stem taken after the last one would be empty.
  std::string bundle = location;
  while (bundle.size() > 1 && (bundle.back() == '/' || bundle.back() == '\\')) bundle.pop_back();
  if (!isDirectory(bundle)) return location;
  const char separator = bundle.find('\\') != std::string::npos ? '\\' : '/';
  const std::string::size_type slash = bundle.find_last_of("/\\");
  std::string stem = slash == std::string::npos ? bundle : bundle.substr(slash + 1);
  const std::string suffix = ".vst3";
  // The strict comparison keeps a folder named just .vst3 from ending up with an empty stem.
  if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
    stem.resize(stem.size() - suffix.size());
#if defined(_WIN32)
  const char* extension = ".vst3";
#else
  const char* extension = ".so";
#endif
  return bundle + separator + "Contents" + separator + vst3ArchitectureFolder() + separator + stem + extension;
}

Vst3Module::Vst3Module(const std::string& location) : binaryPath_(vst3BinaryPath(location)) {
  library_ = std::make_unique<DynamicLibrary>(binaryPath_);
  auto getFactory = functionAt<GetFactoryProc>(library_->symbol("GetPluginFactory"));
  if (getFactory == nullptr) throw HostError(binaryPath_ + " is not a VST 3 module: it exports no GetPluginFactory");
#if defined(_WIN32)
  // Optional on Windows.
  if (auto initDll = functionAt<InitDllProc>(library_->symbol("InitDll")); initDll != nullptr && !initDll())
    throw HostError(binaryPath_ + " refused to start (InitDll)");
  exit_ = library_->symbol("ExitDll");
#else
  auto moduleEntry = functionAt<ModuleEntryProc>(library_->symbol("ModuleEntry"));
  exit_ = library_->symbol("ModuleExit");
  if (moduleEntry == nullptr || exit_ == nullptr)
    throw HostError(binaryPath_ + " is not a VST 3 module: it lacks ModuleEntry or ModuleExit");
  // When the entry call refuses, the exception leaves without an exit call, since the module was
  // never entered.
  if (!moduleEntry(library_->handle())) throw HostError(binaryPath_ + " refused to start (ModuleEntry)");
#endif
  factory_ = getFactory();
  if (factory_ == nullptr) {
    // The module has been entered by now and the destructor will not run, so the exit call is made
    // here. The check matters on Windows, where ExitDll may be absent.
    if (exit_ != nullptr) functionAt<ModuleExitProc>(exit_)();
    throw HostError(binaryPath_ + " gave no plug-in factory");
  }
  void* second = nullptr;
  // A successful query hands over a reference of its own, which the destructor releases separately
  // from the factory's.
  if (factory_->queryInterface(kIidIPluginFactory2.data(), &second) == kResultOk && second != nullptr)
    factory2_ = static_cast<IPluginFactory2*>(second);
}

Vst3Module::~Vst3Module() {
  if (factory2_ != nullptr) factory2_->release();
  if (factory_ != nullptr) factory_->release();
  // Comes after both releases, as the factory's code belongs to the module, and before library_ is
  // destroyed, which happens once this body ends.
  if (exit_ != nullptr) functionAt<ModuleExitProc>(exit_)();
}

}  // namespace vst2host
