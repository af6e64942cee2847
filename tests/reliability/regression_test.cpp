// Faults the reliability runs found, each pinned where it was found: at the
// interface a host uses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "hosts.h"
#include "linked_plugin.h"
#include "signal_source.h"
#include "stored_values.h"

namespace keldarro::reliability {
namespace {

// An output gain far above 1 is stored as it comes. The chain's value times
// such a gain is a finite double beyond the largest float, which the 32-bit
// path used to round to an infinity.
TEST(FoundFaults, TheThirtyTwoBitPathStaysFiniteAtTheLargestOutputGains) {
  for (const float gain : {std::numeric_limits<float>::max(), 3e38f, -std::numeric_limits<float>::max(), 1e38f}) {
    AEffect* e = linkedPlugin().entry(quietHost);
    e->setParameter(e, 4, 1.0f);  // into the clipper hard, so stage B runs near its limit
    e->setParameter(e, 5, gain);
    Random random(7);
    std::vector<float> left(4096), right(4096);
    for (int block = 0; block < 8; ++block) {
      for (std::size_t i = 0; i < left.size(); ++i)
        left[i] = static_cast<float>(random.symmetric()), right[i] = static_cast<float>(random.symmetric());
      float* channels[2] = {left.data(), right.data()};
      e->processReplacing(e, channels, channels, static_cast<VstInt32>(left.size()));
      double largest = 0.0;
      for (std::size_t i = 0; i < left.size(); ++i) {
        ASSERT_TRUE(isFiniteValue(left[i]) && isFiniteValue(right[i])) << "gain " << gain << " frame " << i;
        largest =
            std::max({largest, std::fabs(static_cast<double>(left[i])), std::fabs(static_cast<double>(right[i]))});
      }
      // Loud as asked: the values are not cleared away instead.
      EXPECT_GT(largest, 0.1 * std::fabs(static_cast<double>(gain)));
    }
    e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  }
}

}  // namespace
}  // namespace keldarro::reliability
