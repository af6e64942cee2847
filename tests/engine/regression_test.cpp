#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>

#include "tests/engine/regression_scenario.h"

namespace keldarro::testing {
namespace {

// Any change to the order of operations, to a constant or to the math
// behind the chain shows up here. Update the value only for an intended
// change of the sound, and say so in the commit.
constexpr uint64_t kExpectedHash = 0xa2a7eb054e87baceull;

TEST(Regression, FixedScenarioHashIsUnchanged) {
  const uint64_t hash = regressionScenarioHash();
  std::printf("regression scenario hash: 0x%016" PRIx64 "\n", hash);
  EXPECT_EQ(hash, kExpectedHash);
}

}  // namespace
}  // namespace keldarro::testing
