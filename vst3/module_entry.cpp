// What the module exports: the factory, and the entry and exit calls hosts
// make around it. The module holds nothing that needs setting up, so entry
// and exit answer true, however often hosts call them.
#include "plugin_factory.h"

#if defined(_WIN32)
// The definition file exports these, undecorated.
#define KELDARRO_EXPORT
#else
#define KELDARRO_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {

KELDARRO_EXPORT vst3::IPluginFactory* KAPI GetPluginFactory() { return keldarro::moduleFactory(); }

#if defined(_WIN32)
KELDARRO_EXPORT bool InitDll() {
  return true;
}
KELDARRO_EXPORT bool ExitDll() {
  return true;
}
#else
KELDARRO_EXPORT bool ModuleEntry(void* /*sharedLibraryHandle*/) {
  return true;
}
KELDARRO_EXPORT bool ModuleExit() {
  return true;
}
#endif
}
