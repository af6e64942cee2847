// The guard pass's leaps to its chains' starts. The engine cuts a call into
// runs of up to 128 frames; a run of 16 frames or more goes in four or eight
// chains, whose starts are leaps of one, two and four parts from the run's
// first state, each leap one table where the part is a power of two. Every
// run length must find its tables and give each chain the state that many
// single steps on; the frame-order tests see the outputs, this the states.
#include "engine/guard_pass.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace keldarro {
namespace {

constexpr int32_t kLongestEngineRun = 128;

TEST(GuardPass, ChainStartsOfEveryRunLengthAreThatManyStepsOn) {
  const uint32_t seeds[][2] = {{0x12345678u, 0x9abcdef1u}, {1u, 0xffffffffu}};
  for (const auto& seed : seeds) {
    for (int32_t count = 1; count <= kLongestEngineRun; ++count) {
      const GeneratorChains c = chainsFor(generatorPair(seed[0], seed[1]), count);
      ASSERT_EQ(c.chains, count >= kEightChainsFrom ? 8 : count >= kFourChainsFrom ? 4 : 1) << count;
      ASSERT_LE(c.chains * c.part, count);
      ASSERT_LT(count - c.chains * c.part, c.chains) << count << ": more frames left over than chains";
      uint32_t left = seed[0], right = seed[1];
      for (int i = 0; i < c.chains; ++i) {
        EXPECT_EQ(leftOf(c.starts[i]), left) << count << "-frame run, chain " << i;
        EXPECT_EQ(rightOf(c.starts[i]), right) << count << "-frame run, chain " << i;
        for (int32_t k = 0; k < c.part; ++k) left = xorshiftStep(left), right = xorshiftStep(right);
      }
    }
  }
}

// Where music lets the generators fall behind, they catch up with one leap
// before they are more than kLongestLeap steps behind: a leap of that many
// must still be that many steps, and the largest chain leap of a run (four
// parts of a 128-frame run's eighth) must take a table there is.
TEST(GuardPass, LeapTablesCoverTheLongestLeaps) {
  const int chainTable = __builtin_ctz(static_cast<uint32_t>(kLongestEngineRun / 8)) + 2;
  EXPECT_LT(chainTable, kLeapTables);
  EXPECT_GE(kLongestLeap, 2 * kLongestEngineRun) << "music must be able to run ahead by more than a run";
  uint32_t stepped = 0x9e3779b9u;
  for (int32_t k = 0; k < kLongestLeap; ++k) stepped = xorshiftStep(stepped);
  EXPECT_EQ(leapBy(0x9e3779b9u, kLongestLeap), stepped);
}

}  // namespace
}  // namespace keldarro
