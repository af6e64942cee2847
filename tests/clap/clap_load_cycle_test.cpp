// A host loads and unloads a .clap many times in one process (scans, then
// each project that uses it). Each cycle must give back what it took, the
// thread-local-storage indices above all (1088 per process): one kept per
// load makes a later load fail. The heap memory too: the C++ runtime linked
// into the DLL mallocs an exception-handling pool at every load.
// KELDARRO_LOAD_CYCLES sets the number of cycles (default 200).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <string>

#include "clap_test_host.h"
#include "load_cycles.h"
#include "plugin_library.h"

namespace keldarro::testing {
namespace {

TEST(ClapLoadCycle, EachCycleGivesBackItsTlsIndicesHeapMemoryAndTheLibrary) {
  const std::string path = pathSeenByThisProgram(KELDARRO_CLAP_PATH);
  const int n = loadCycles();
  const DWORD before = nextFreeTlsIndex();
  ASSERT_NE(before, TLS_OUT_OF_INDEXES);
  const std::size_t heapBefore = heapBytesInUse();
  for (int i = 0; i < n; ++i) {
    // Load, entry init, on every other cycle an instance made, activated,
    // run and destroyed, entry deinit, unload: what a host does for a
    // project. (The host library's loader keeps what it loads, so the
    // system's calls are made here.)
    HMODULE dll = LoadLibraryA(path.c_str());
    ASSERT_NE(dll, nullptr) << "load " << i + 1 << " of " << path << " failed, error " << GetLastError();
    const auto* entry = reinterpret_cast<const clap_plugin_entry_t*>(GetProcAddress(dll, CLAP_ENTRY_SYMBOL));
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->init(path.c_str()));
    if (i % 2 == 1) {
      ClapInstance k(static_cast<const clap_plugin_factory_t*>(entry->get_factory(CLAP_PLUGIN_FACTORY_ID)),
                     "com.quillfen.keldarro");
      ASSERT_TRUE(k.activate(48000.0, 64));
      double samples[2][64] = {{0.5}, {0.25}};
      double* channels[2] = {samples[0], samples[1]};
      k.process<double>(channels, nullptr, 64);
    }
    entry->deinit();
    ASSERT_TRUE(FreeLibrary(dll));
    ASSERT_EQ(GetModuleHandleA(path.c_str()), nullptr) << "still loaded after FreeLibrary";
  }
  EXPECT_EQ(nextFreeTlsIndex(), before) << "after " << n << " load and unload cycles of " << fileNameOf(path);
  const std::size_t heapAfter = heapBytesInUse();
  EXPECT_LT(heapAfter, heapBefore + kHeapGrowthBound)
      << (heapAfter > heapBefore ? heapAfter - heapBefore : 0) << " bytes more in use after " << n
      << " load and unload cycles of " << fileNameOf(path);
}

}  // namespace
}  // namespace keldarro::testing
