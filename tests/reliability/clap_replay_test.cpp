// The CLAP fuzz checks without libFuzzer: the committed CLAP seed corpus and
// a fixed random sequence of scripts, through the adapter linked in and
// through the built .clap loaded as a host loads it (under Wine for the
// Windows builds).
#include <gtest/gtest.h>

#include "clap_fuzz_session.h"
#include "clap_test_host.h"
#include "factory.h"
#include "plugin_library.h"
#include "script_files.h"

namespace keldarro::reliability {
namespace {

const clap_plugin_factory_t* loadedFactory() {
  // Stays loaded until the process ends, as in a host.
  static testing::ClapLibrary* library = new testing::ClapLibrary(KELDARRO_CLAP_PATH);
  return library->factory();
}

void replayAll(const clap_plugin_factory_t* factory, uint64_t seed) {
  ASSERT_NE(factory, nullptr) << KELDARRO_CLAP_PATH;
  const ClapFuzzSession session(factory);
  const std::vector<NamedScript> seeds = scriptsIn(testing::pathSeenByThisProgram(KELDARRO_CLAP_SEED_CORPUS));
  ASSERT_FALSE(seeds.empty()) << KELDARRO_CLAP_SEED_CORPUS;
  for (const NamedScript& s : seeds) EXPECT_EQ(session.run(s.bytes.data(), s.bytes.size()), "") << s.name;
  for (const NamedScript& s : randomScripts(seed, 400, 2048))
    EXPECT_EQ(session.run(s.bytes.data(), s.bytes.size()), "") << s.name;
}

TEST(ClapFuzzReplay, ScriptsPassEveryCheckThroughTheLinkedAdapter) { replayAll(&clap::kFactory, 20261225); }

TEST(ClapFuzzReplay, ScriptsPassEveryCheckThroughTheBinary) { replayAll(loadedFactory(), 20261226); }

}  // namespace
}  // namespace keldarro::reliability
