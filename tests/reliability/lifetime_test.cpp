// Lifetime and independence: instances come and go by the ten thousand and
// hand out chunks by the million with nothing left behind, and two instances
// share nothing a host could notice. This program counts every allocation
// (allocation_counter.cpp); LeakSanitizer and valgrind look for what is lost.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "allocation_counter.h"
#include "engine.h"
#include "host_calls.h"
#include "hosts.h"
#include "linked_plugin.h"

namespace keldarro::reliability {
namespace {

// valgrind does not decode every VEX instruction the AVX code may use (the
// register form of vmovq, for one), so its run asks for the SSE2 code; what
// is allocated and freed is the same in both.
const bool kBaselineAsked = [] {
  if (std::getenv("KELDARRO_TEST_SSE2_ONLY") != nullptr) selectBaselineEncoding(true);
  return true;
}();

AEffect* create() { return linkedPlugin().entry(quietHost); }

void close(AEffect* e) { closeInstance(e); }

TEST(Lifetime, TenThousandCreateCloseCyclesHoldNoMoreMemoryThanBefore) {
  // The first cycles may set up what the C++ library keeps for good.
  for (int n = 0; n < 10; ++n) {
    AEffect* e = create();
    useBriefly(e, n);
    close(e);
  }
  const HeldMemory before = heldMemory();
  for (int n = 0; n < 10000; ++n) {
    AEffect* e = create();
    ASSERT_NE(e, nullptr);
    useBriefly(e, n);
    close(e);
  }
  const HeldMemory after = heldMemory();
  EXPECT_EQ(after.blocks, before.blocks);
  EXPECT_EQ(after.bytes, before.bytes);
}

TEST(Lifetime, AMillionChunksFromOneInstanceHoldOneBlock) {
  AEffect* e = create();
  chunkOf(e);
  const HeldMemory holdingOne = heldMemory();
  bool allWhole = true;
  for (int n = 0; n < 1000000; ++n) {
    VstIntPtr size = 0;
    const unsigned char* block = chunkOf(e, n & 1, &size);
    allWhole = allWhole && size == 24 && block != nullptr;
  }
  const HeldMemory after = heldMemory();
  EXPECT_TRUE(allWhole);
  EXPECT_EQ(after.blocks, holdingOne.blocks);
  EXPECT_EQ(after.bytes, holdingOne.bytes);
  close(e);
}

// A test signal that never comes near the input guard's threshold, so that
// the generators (seeded differently in every instance) play no part in the
// 64-bit output.
std::vector<double> signal(int frames, int seed) {
  std::vector<double> s(static_cast<std::size_t>(frames));
  uint32_t x = 2463534242u + static_cast<uint32_t>(seed);
  for (double& v : s) {
    x ^= x << 13, x ^= x >> 17, x ^= x << 5;
    v = 0.25 + 0.5 * static_cast<double>(x >> 8) / 16777216.0;
  }
  return s;
}

std::vector<double> processed(AEffect* e, const std::vector<double>& in) {
  std::vector<double> left(in), right(in), outL(in.size()), outR(in.size());
  double* ins[2] = {left.data(), right.data()};
  double* outs[2] = {outL.data(), outR.data()};
  e->processDoubleReplacing(e, ins, outs, static_cast<VstInt32>(in.size()));
  outL.insert(outL.end(), outR.begin(), outR.end());
  return outL;
}

class TwoInstances : public ::testing::Test {
 protected:
  void SetUp() override {
    a = create();
    b = create();
    reference = create();
    ASSERT_TRUE(a && b && reference);
  }
  void TearDown() override {
    close(a);
    if (b != nullptr) close(b);
    close(reference);
  }
  AEffect *a = nullptr, *b = nullptr, *reference = nullptr;
};

TEST_F(TwoInstances, ShareNoParametersNoChunksAndNoSignalState) {
  for (AEffect* e : {a, reference}) e->setParameter(e, 0, 0.3f), e->setParameter(e, 4, 0.4f);
  const unsigned char* chunkA = chunkOf(a);
  unsigned char savedA[24];
  std::memcpy(savedA, chunkA, sizeof savedA);

  for (int block = 0; block < 40; ++block) {
    const std::vector<double> in = signal(257, block);
    // Everything b goes through happens between a's calls.
    b->setParameter(b, block % 6, block % 2 ? 1e30f : 0.0f);
    b->dispatcher(b, effSetSampleRate, 0, 0, nullptr, 96000.0f);
    unsigned char other[24];
    std::memset(other, 0x3f, sizeof other);
    b->dispatcher(b, effSetChunk, 0, sizeof other, other, 0.0f);
    chunkOf(b, 1);
    processed(b, signal(300, 1000 + block));

    EXPECT_EQ(processed(a, in), processed(reference, in)) << "block " << block;
  }
  for (VstInt32 i = 0; i < 6; ++i) EXPECT_EQ(a->getParameter(a, i), reference->getParameter(reference, i)) << i;
  EXPECT_EQ(std::memcmp(chunkA, savedA, sizeof savedA), 0) << "a's block changed under b's calls";

  close(b);
  b = nullptr;
  EXPECT_EQ(std::memcmp(chunkA, savedA, sizeof savedA), 0) << "a's block went with b";
  const std::vector<double> in = signal(1000, 99);
  EXPECT_EQ(processed(a, in), processed(reference, in)) << "after b was closed";
}

}  // namespace
}  // namespace keldarro::reliability
