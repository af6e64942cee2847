// The one name the library exports: the entry record. Built into the .clap
// binaries only.
#include "clap_abi.h"
#include "factory.h"

namespace {

// Keldarro reads no files and keeps nothing per library, so repeated calls
// of either, in any number, are harmless.
bool CLAP_ABI initLibrary(const char* /*pluginPath*/) { return true; }
void CLAP_ABI deinitLibrary() {}
const void* CLAP_ABI factory(const char* id) { return keldarro::clap::factoryFor(id); }

}  // namespace

// C linkage and the export attribute, in that order: a namespace-scope const
// object would otherwise be local to this file and not exported.
extern "C" CLAP_EXPORT const clap_plugin_entry_t clap_entry = {CLAP_VERSION, initLibrary, deinitLibrary, factory};
