// The fuzz checks against the built binary, loaded as a host loads it:
// Keldarro.so natively, Keldarro64.dll and Keldarro32.dll under Wine: the
// fuzz scripts, a shorter long run, and create/close and getChunk by the
// thousand with the C runtime's heap watched. The engine state is out of
// reach here; everything the record shows is checked.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "fuzz_session.h"
#include "host_calls.h"
#include "hosts.h"
#include "long_run.h"
#include "plugin_library.h"
#include "process_memory.h"
#include "script_files.h"
#include "stress_seconds.h"

namespace keldarro::reliability {
namespace {

constexpr double kShortRunSeconds = 10.0;

testing::PluginLibrary& library() {
  // Stays loaded until the process ends, as in a host.
  static testing::PluginLibrary* loaded = new testing::PluginLibrary(KELDARRO_BINARY_PATH);
  return *loaded;
}

class ThroughTheBinary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(library().loaded()) << KELDARRO_BINARY_PATH; }
  static FuzzSession session() { return FuzzSession({library().entry("VSTPluginMain"), nullptr}); }
};

TEST_F(ThroughTheBinary, SeedCorpusPassesEveryCheck) {
  const std::vector<NamedScript> seeds = scriptsIn(testing::pathSeenByThisProgram(KELDARRO_SEED_CORPUS));
  ASSERT_FALSE(seeds.empty()) << KELDARRO_SEED_CORPUS;
  const FuzzSession s = session();
  for (const NamedScript& script : seeds) EXPECT_EQ(s.run(script.bytes.data(), script.bytes.size()), "") << script.name;
}

TEST_F(ThroughTheBinary, FixedRandomScriptsPassEveryCheck) {
  const FuzzSession s = session();
  for (const NamedScript& script : randomScripts(20240608, 400, 2048))
    EXPECT_EQ(s.run(script.bytes.data(), script.bytes.size()), "") << script.name;
}

TEST_F(ThroughTheBinary, LongRunOutputFiniteAndWithinTheBound) {
  for (const float rate : {44100.0f, 48000.0f, 96000.0f}) {
    const LongRunOptions options{rate, stressSeconds(kShortRunSeconds), static_cast<uint64_t>(rate) * 104729u};
    const LongRunResult result = longRun({library().entry("VSTPluginMain"), nullptr}, options);
    std::printf("long run through the binary %s\n", describe(options, result).c_str());
    EXPECT_EQ(result.problem, "") << rate;
    if (stressRun()) {
      EXPECT_LE(result.silence.windowFactor, kSilenceTimeFactor) << rate;
    }
  }
}

// Heap in use may drift by a few blocks the C runtime keeps for itself; a
// leak of even a few bytes per cycle would be far beyond this.
constexpr std::size_t kHeapSlack = 16384;

TEST_F(ThroughTheBinary, CreateCloseCyclesAndAMillionChunksLeaveTheHeapAsItWas) {
  {
    // The measure must see a block the binary's C runtime would hand out.
    const std::size_t empty = heapBytesInUse();
    void* volatile probe = std::malloc(4096);
    const std::size_t holding = heapBytesInUse();
    std::free(probe);
    if (holding < empty + 4096) GTEST_SKIP() << "this allocator keeps no count (a sanitizer's: LeakSanitizer checks)";
  }
  VstPluginMainProc entry = library().entry("VSTPluginMain");
  for (int n = 0; n < 10; ++n) {
    AEffect* e = entry(quietHost);
    useBriefly(e, n);
    closeInstance(e);
  }
  const std::size_t before = heapBytesInUse();
  for (int n = 0; n < 10000; ++n) {
    AEffect* e = entry(quietHost);
    ASSERT_NE(e, nullptr);
    useBriefly(e, n);
    closeInstance(e);
  }
  EXPECT_LE(heapBytesInUse(), before + kHeapSlack) << "after 10000 create/close cycles, from " << before;

  AEffect* e = entry(quietHost);
  chunkOf(e);
  const std::size_t holdingOne = heapBytesInUse();
  for (int n = 0; n < 1000000; ++n) chunkOf(e, n & 1);
  EXPECT_LE(heapBytesInUse(), holdingOne + kHeapSlack) << "after a million chunks, from " << holdingOne;
  closeInstance(e);
}

}  // namespace
}  // namespace keldarro::reliability
