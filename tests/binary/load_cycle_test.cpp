// A host may load and unload a plug-in DLL many times in one process (a scan,
// then each time a project opens it). Each cycle must give back what the load
// took; the thread-local-storage indices are the scarcest of that (1088 per
// process), and a DLL that keeps one per load makes a later load fail. The
// heap memory is the other: the C++ runtime linked into the DLL mallocs an
// exception-handling pool at every load (about 73 KB in a 64-bit DLL, 18.5 KB
// in a 32-bit one).
// KELDARRO_LOAD_CYCLES sets the number of cycles (default 200).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <ostream>
#include <string>

#include "aeffect.h"
#include "load_cycles.h"
#include "plugin_library.h"

namespace keldarro::testing {
namespace {

VstIntPtr VSTCALLBACK versionOnlyHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float) {
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

// What a host does with the DLL between LoadLibrary and FreeLibrary.
enum class Use { Nothing, OpenAndCloseInstance };

struct Case {
  const char* name;
  Use use;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class LoadCycle : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { path_ = pathSeenByThisProgram(KELDARRO_BINARY_PATH); }

  // n cycles of load, use and unload; each must really unload.
  void cycle(int n) {
    for (int i = 0; i < n; ++i) {
      HMODULE dll = LoadLibraryA(path_.c_str());
      ASSERT_NE(dll, nullptr) << "load " << i + 1 << " of " << path_ << " failed, error " << GetLastError();
      if (GetParam().use == Use::OpenAndCloseInstance) {
        auto entry = reinterpret_cast<VstPluginMainProc>(
            reinterpret_cast<void (*)()>(GetProcAddress(dll, "VSTPluginMain")));
        ASSERT_NE(entry, nullptr);
        AEffect* effect = entry(versionOnlyHost);
        ASSERT_NE(effect, nullptr);
        effect->dispatcher(effect, effOpen, 0, 0, nullptr, 0.0f);
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
      }
      ASSERT_TRUE(FreeLibrary(dll));
      ASSERT_EQ(GetModuleHandleA(path_.c_str()), nullptr) << "still loaded after FreeLibrary";
    }
  }

  std::string path_;
};

TEST_P(LoadCycle, GivesBackEveryTlsIndex) {
  const int n = loadCycles();
  const DWORD before = nextFreeTlsIndex();
  ASSERT_NE(before, TLS_OUT_OF_INDEXES);
  ASSERT_NO_FATAL_FAILURE(cycle(n));
  EXPECT_EQ(nextFreeTlsIndex(), before) << "after " << n << " load and unload cycles of " << fileNameOf(path_);
}

TEST_P(LoadCycle, GivesBackItsHeapMemory) {
  // The first cycle may leave what the process keeps once for any DLL.
  ASSERT_NO_FATAL_FAILURE(cycle(1));
  const int n = loadCycles();
  const std::size_t before = heapBytesInUse();
  ASSERT_NO_FATAL_FAILURE(cycle(n));
  const std::size_t after = heapBytesInUse();
  EXPECT_LT(after, before + kHeapGrowthBound)
      << (after > before ? after - before : 0) << " bytes more in use after " << n
      << " load and unload cycles of " << fileNameOf(path_);
}

INSTANTIATE_TEST_SUITE_P(Uses, LoadCycle,
                         ::testing::Values(Case{"LoadOnly", Use::Nothing},
                                           Case{"OpenAndCloseInstance", Use::OpenAndCloseInstance}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace keldarro::testing
