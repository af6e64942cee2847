/*
 * Checks with exact equality that softClip clamps to ±1 and then subtracts 0.1768 times the fifth
 * power, so 3.0 gives 0.8232, and that NaN stays NaN.
 */
#include "engine/soft_clipper.h"

#include <gtest/gtest.h>

#include <cmath>

namespace keldarro {
namespace {

TEST(SoftClipper, BoundsAndShape) {
  const struct {
    double in, out;
  } cases[] = {
      {3.0, 1.0 - 0.1768},
      {-7.0, -(1.0 - 0.1768)},
      {0.5, 0.5 - 0.5 * 0.5 * 0.5 * 0.5 * 0.5 * 0.1768},
      {0.0, 0.0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(leftOf(softClip(pairOf(c.in, -c.in))), c.out);
    EXPECT_EQ(rightOf(softClip(pairOf(c.in, -c.in))), -c.out);
  }
  EXPECT_TRUE(std::isnan(leftOf(softClip(both(std::nan(""))))));
}

}  // namespace
}  // namespace keldarro
