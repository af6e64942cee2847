// The one function the shared library exports, under both names hosts look
// for. Built into the plug-in binaries only: a program linking this would
// have two functions called main.
#include "aeffect.h"
#include "create_effect.h"

#if defined(_WIN32)
// keldarro.def exports it, under both names.
#define KELDARRO_ENTRY
#else
#define KELDARRO_ENTRY __attribute__((visibility("default")))
#endif

extern "C" KELDARRO_ENTRY AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback host) {
  return keldarro::pluginEntry(host);
}

#if !defined(_WIN32)
// Older hosts look up `main`. C++ may not define a function of that name with
// this signature, so the assembler label gives VSTPluginMain itself a second
// name.
extern "C" KELDARRO_ENTRY AEffect* VSTCALLBACK mainAlias(audioMasterCallback host) asm("main")
    __attribute__((alias("VSTPluginMain")));
#endif
