// The fuzz checks without libFuzzer, on the plug-in linked into the test:
// the committed seed corpus and a fixed random sequence of scripts, in every
// build (under Wine for the Windows ones).
#include <gtest/gtest.h>

#include "fuzz_session.h"
#include "linked_plugin.h"
#include "plugin_library.h"
#include "script_files.h"

namespace keldarro::reliability {
namespace {

const FuzzSession& session() {
  static const FuzzSession s(linkedPlugin());
  return s;
}

TEST(FuzzReplay, SeedCorpusPassesEveryCheck) {
  const std::vector<NamedScript> seeds = scriptsIn(testing::pathSeenByThisProgram(KELDARRO_SEED_CORPUS));
  ASSERT_FALSE(seeds.empty()) << KELDARRO_SEED_CORPUS;
  for (const NamedScript& s : seeds) EXPECT_EQ(session().run(s.bytes.data(), s.bytes.size()), "") << s.name;
}

TEST(FuzzReplay, FixedRandomScriptsPassEveryCheck) {
  for (const NamedScript& s : randomScripts(20240607, 400, 2048))
    EXPECT_EQ(session().run(s.bytes.data(), s.bytes.size()), "") << s.name;
}

}  // namespace
}  // namespace keldarro::reliability
