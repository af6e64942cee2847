// The VST 3 DLLs loaded and unloaded over and over in one process, as hosts
// do between scans and projects: each cycle, through the module's entry and
// exit calls and one instance, must give back every thread-local-storage
// index the load took, and the heap memory (the C++ runtime linked into the
// DLL mallocs an exception-handling pool at every load). KELDARRO_LOAD_CYCLES
// sets the cycles (default 200).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "load_cycles.h"
#include "plugin_library.h"
#include "vst3_host_objects.h"
#include "vst3_interfaces.h"
#include "vst3_module.h"

namespace keldarro::testing {
namespace {

using namespace vst3;

template <typename Function>
Function exported(HMODULE dll, const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(dll, name)));
}

TEST(Vst3LoadCycle, GivesBackEveryTlsIndexAndItsHeapMemory) {
  const std::string path = vst2host::vst3BinaryPath(pathSeenByThisProgram(KELDARRO_VST3_BUNDLE));
  const int n = loadCycles();
  const DWORD before = nextFreeTlsIndex();
  ASSERT_NE(before, TLS_OUT_OF_INDEXES);
  const std::size_t heapBefore = heapBytesInUse();
  for (int i = 0; i < n; ++i) {
    HMODULE dll = LoadLibraryA(path.c_str());
    ASSERT_NE(dll, nullptr) << "load " << i + 1 << " of " << path << " failed, error " << GetLastError();
    auto initDll = exported<InitDllProc>(dll, "InitDll");
    auto exitDll = exported<ExitDllProc>(dll, "ExitDll");
    auto getFactory = exported<GetFactoryProc>(dll, "GetPluginFactory");
    ASSERT_TRUE(initDll && exitDll && getFactory);
    ASSERT_TRUE(initDll());
    IPluginFactory* factory = getFactory();
    ASSERT_NE(factory, nullptr);
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    void* object = nullptr;
    ASSERT_EQ(factory->createInstance(reinterpret_cast<const char*>(info.cid), kIidIComponent.data(), &object),
              kResultOk);
    auto* component = static_cast<IComponent*>(object);
    vst2host::HostContext context;
    component->initialize(&context);
    component->terminate();
    EXPECT_EQ(component->release(), 0u);
    factory->release();
    ASSERT_TRUE(exitDll());
    ASSERT_TRUE(FreeLibrary(dll));
    ASSERT_EQ(GetModuleHandleA(path.c_str()), nullptr) << "still loaded after FreeLibrary";
  }
  EXPECT_EQ(nextFreeTlsIndex(), before) << "after " << n << " load and unload cycles";
  const std::size_t heapAfter = heapBytesInUse();
  EXPECT_LT(heapAfter, heapBefore + kHeapGrowthBound)
      << (heapAfter > heapBefore ? heapAfter - heapBefore : 0) << " bytes more in use after " << n
      << " load and unload cycles of " << fileNameOf(path);
}

}  // namespace
}  // namespace keldarro::testing
