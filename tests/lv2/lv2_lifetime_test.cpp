// Lifetime and real-time promises of the LV2 descriptor: instances made,
// run, restarted and cleaned up by the ten thousand hold nothing afterwards,
// and run and connect_port (the audio thread's functions, which the Turtle
// calls hard real-time capable) never allocate. This program counts every
// operator new (counted_allocation.cpp); LeakSanitizer and valgrind look for
// what is lost.
#include <gtest/gtest.h>

#include <cstdlib>

#include "counted_allocation.h"
#include "engine.h"
#include "lv2_fixture.h"

namespace keldarro::lv2 {
namespace {

// valgrind does not decode every instruction of the VEX code, so its run
// asks for the SSE2 code; what is allocated and freed is the same in both.
const bool kBaselineAsked = [] {
  if (std::getenv("KELDARRO_TEST_SSE2_ONLY") != nullptr) selectBaselineEncoding(true);
  return true;
}();

void liveBriefly(int n) {
  testing::HostedInstance instance(n % 2 ? 48000.0 : 1000.0 + n);
  ASSERT_TRUE(instance.valid());
  instance.activate();
  instance.run(64, 0);
  instance.deactivate();
  instance.activate();  // after audio: a new engine
  instance.run(static_cast<uint32_t>(n % 5), 64);
}

// Under valgrind its own allocation functions replace the counting ones.
bool countingAllocations() {
  const std::size_t start = testing::allocationCount();
  { testing::HostedInstance probe; }
  return testing::allocationCount() > start;
}

// Under valgrind the counts stay 0, and its leak check looks instead.
TEST(Lv2Lifetime, TenThousandInstancesComeAndGoHoldingNothing) {
  for (int n = 0; n < 10; ++n) liveBriefly(n);
  const long before = testing::heldBlocks();
  for (int n = 0; n < 10000; ++n) liveBriefly(n);
  EXPECT_EQ(testing::heldBlocks(), before);
  // Refused rates leave nothing either.
  for (int n = 0; n < 1000; ++n) EXPECT_FALSE(testing::HostedInstance(n % 2 ? 0.0 : 1e9).valid());
  EXPECT_EQ(testing::heldBlocks(), before);
}

TEST(Lv2Lifetime, RunAndConnectPortNeverAllocate) {
  if (!countingAllocations()) GTEST_SKIP() << "allocations are not counted here";
  testing::HostedInstance instance;
  instance.activate();
  std::vector<float> other(testing::HostedInstance::kMaxFrames);
  const std::size_t before = testing::allocationCount();
  for (uint32_t n = 0; n < 2000; ++n) {
    instance.control(n % kNumParameters) = static_cast<float>(n % 7) / 6.0f;
    instance.connect(kPortOutputLeft, n % 3 ? other.data() : instance.buffer(kPortOutputLeft));
    instance.connect(kFirstControlPort + n % kNumParameters, n % 11 ? &instance.control(n % kNumParameters) : nullptr);
    instance.run(n % 600, n);
  }
  EXPECT_EQ(testing::allocationCount(), before);
}

}  // namespace
}  // namespace keldarro::lv2
