// The xorshift generators of both channels: the step, the leaps that stand
// for many steps, and the seeding.
#include "engine/generator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "engine/engine.h"
#include "tests/engine/engine_fixture.h"

namespace keldarro {
namespace {

using testing::drawsOf;

TEST(Generator, XorshiftStep) {
  EXPECT_EQ(xorshiftStep(1u), 270369u);
  uint32_t s = 0x80000001u;
  for (int i = 0; i < 100000; ++i) ASSERT_NE(s = xorshiftStep(s), 0u);
  // The two-lane generator steps each lane exactly as the scalar one does.
  uint32_t left = 1u, right = 4294967295u;
  GeneratorPair pair = generatorPair(left, right);
  for (int i = 0; i < 1000; ++i) {
    pair = xorshiftStep(pair);
    left = xorshiftStep(left);
    right = xorshiftStep(right);
    ASSERT_EQ(leftOf(pair), left);
    ASSERT_EQ(rightOf(pair), right);
    ASSERT_EQ(leftOf(asDoubles(pair)), static_cast<double>(left));
    ASSERT_EQ(rightOf(asDoubles(pair)), static_cast<double>(right));
  }
}

// A leap of n steps is n single steps, for counts that take one table, several
// or none, in both lanes.
TEST(Generator, LeapEqualsThatManySteps) {
  const uint32_t seeds[] = {1u, 0x80000000u, 4294967295u, 16386u, 0x9e3779b9u};
  const int32_t counts[] = {0, 1, 2, 3, 16, 31, 128, 255, 1000, kLongestLeap};
  for (uint32_t seed : seeds)
    for (int32_t n : counts) {
      uint32_t stepped = seed;
      for (int32_t i = 0; i < n; ++i) stepped = xorshiftStep(stepped);
      EXPECT_EQ(leapBy(seed, n), stepped) << seed << " by " << n;
      const GeneratorPair pair = leapBy(generatorPair(seed, ~seed), n);
      uint32_t other = ~seed;
      for (int32_t i = 0; i < n; ++i) other = xorshiftStep(other);
      EXPECT_EQ(leftOf(pair), stepped);
      EXPECT_EQ(rightOf(pair), other);
    }
}

TEST(Generator, SeedingDiscardsZeroAndWrapsTheProduct) {
  struct Case {
    std::initializer_list<int> draws;
    uint32_t left, right;
  };
  const Case cases[] = {
      {{41, 18467}, 4294967255u, 4294948829u},
      {{0, 1, 0, 0, 2}, 4294967295u, 4294967294u},
      {{2147483647, 1}, 2147483649u, 4294967295u},
  };
  for (const Case& c : cases) {
    Engine e(drawsOf(c.draws));
    EXPECT_EQ(e.state().generatorL, c.left);
    EXPECT_EQ(e.state().generatorR, c.right);
  }
}

}  // namespace
}  // namespace keldarro
