// A host may load and unload a plug-in binary many times in one process (a
// scan, then each time a project opens it). On Linux, the C++ runtime linked
// into the binary allocates its exception-handling pool at load and never
// frees it, so a binary that really unloaded would lose that memory at every
// cycle: the binary must stay loaded once loaded and cost nothing after.
#include <dlfcn.h>
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "aeffect.h"

namespace keldarro::testing {
namespace {

VstIntPtr VSTCALLBACK versionOnlyHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

void loadUseAndUnload(const char* path) {
  void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  auto entry = reinterpret_cast<VstPluginMainProc>(dlsym(library, "VSTPluginMain"));
  ASSERT_NE(entry, nullptr);
  AEffect* effect = entry(versionOnlyHost);
  ASSERT_NE(effect, nullptr);
  effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
  effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
  dlclose(library);
}

TEST(UnloadCycles, LoseNoMemory) {
  loadUseAndUnload(KELDARRO_BINARY_PATH);
  const std::size_t before = mallinfo2().uordblks;
  for (int n = 0; n < 500; ++n) loadUseAndUnload(KELDARRO_BINARY_PATH);
  // One cycle of a binary that really unloads loses about 72 KB.
  EXPECT_LT(mallinfo2().uordblks - before, 64u * 1024u) << "bytes held after 500 cycles";
}

}  // namespace
}  // namespace keldarro::testing
