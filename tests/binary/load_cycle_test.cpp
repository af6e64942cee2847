// A host may load and unload a plug-in DLL many times in one process (a scan,
// then each time a project opens it). Each cycle must give back what the load
// took; the thread-local-storage indices are the scarcest of that (1088 per
// process), and a DLL that keeps one per load makes a later load fail.
// KELDARRO_LOAD_CYCLES sets the number of cycles (default 200).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>
#include <string>

#include "aeffect.h"
#include "plugin_library.h"

namespace keldarro::testing {
namespace {

int cycles() {
  const char* text = std::getenv("KELDARRO_LOAD_CYCLES");
  const int n = text != nullptr ? std::atoi(text) : 0;
  return n > 0 ? n : 200;
}

// The index a fresh TlsAlloc gets: the lowest free one, so it rises by one
// for every index a cycle leaves taken.
DWORD nextFreeTlsIndex() {
  const DWORD index = TlsAlloc();
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
  return index;
}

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

class LoadCycle : public ::testing::TestWithParam<Case> {};

TEST_P(LoadCycle, GivesBackEveryTlsIndex) {
  const std::string path = pathSeenByThisProgram(KELDARRO_BINARY_PATH);
  const int n = cycles();
  const DWORD before = nextFreeTlsIndex();
  ASSERT_NE(before, TLS_OUT_OF_INDEXES);
  for (int i = 0; i < n; ++i) {
    HMODULE dll = LoadLibraryA(path.c_str());
    ASSERT_NE(dll, nullptr) << "load " << i + 1 << " of " << path << " failed, error " << GetLastError();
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
    ASSERT_EQ(GetModuleHandleA(path.c_str()), nullptr) << "still loaded after FreeLibrary";
  }
  EXPECT_EQ(nextFreeTlsIndex(), before) << "after " << n << " load and unload cycles of " << fileNameOf(path);
}

INSTANTIATE_TEST_SUITE_P(Uses, LoadCycle,
                         ::testing::Values(Case{"LoadOnly", Use::Nothing},
                                           Case{"OpenAndCloseInstance", Use::OpenAndCloseInstance}),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

}  // namespace
}  // namespace keldarro::testing
