// The CLAP face's lifetime: instances come and go by the ten thousand with
// nothing left behind, and nothing a host calls on the audio thread (nor the
// value, text and state calls around it) allocates. This program counts every
// allocation (allocation_counter.cpp); LeakSanitizer and valgrind look for
// what is lost.
#include <gtest/gtest.h>

#include <vector>

#include "allocation_counter.h"
#include "clap_test_host.h"
#include "factory.h"

namespace keldarro::reliability {
namespace {

using testing::ClapInstance;
using testing::EventList;
using testing::TestStream;

constexpr const char* kId = "com.quillfen.keldarro";

void useBriefly(ClapInstance& k, int n) {
  k.activate(n % 2 ? 44100.0 : 96000.0, 64);
  double samples[2][64] = {{0.5}, {0.25}};
  double* channels[2] = {samples[0], samples[1]};
  k.process<double>(channels, nullptr, 64, EventList().add(static_cast<uint32_t>(n % 64), n % 6, 0.75));
  k.save();
}

TEST(ClapLifetime, TenThousandInstancesHoldNoMoreMemoryThanBefore) {
  // The first cycles may set up what the C++ library keeps for good.
  for (int n = 0; n < 10; ++n) {
    ClapInstance k(&clap::kFactory, kId);
    useBriefly(k, n);
  }
  const HeldMemory before = heldMemory();
  for (int n = 0; n < 10000; ++n) {
    ClapInstance k(&clap::kFactory, kId);
    ASSERT_NE(k.plugin(), nullptr);
    useBriefly(k, n);
  }
  EXPECT_EQ(heldMemory(), before);
}

TEST(ClapLifetime, AudioThreadAndParameterCallsAllocateNothing) {
  ClapInstance k(&clap::kFactory, kId);
  ASSERT_TRUE(k.activate(48000.0, 4096));
  EventList events;
  for (uint32_t t = 0; t < 4096; t += 16) events.add(t, t / 16 % 6, (t % 3) / 2.0);
  std::vector<float> left(4096, 0.25f), right(4096, -0.5f);
  std::vector<double> leftWide(4096, 0.25), rightWide(4096, -0.5);
  float* channels[2] = {left.data(), right.data()};
  double* wideChannels[2] = {leftWide.data(), rightWide.data()};
  const std::vector<unsigned char> chunk(24, 0x3e);
  TestStream in(chunk, 5);
  const clap_plugin_t* p = k.plugin();
  char text[64];
  double value = 0.0;

  const std::size_t before = allocationsMade();
  for (int round = 0; round < 4; ++round) {
    k.process<float>(channels, nullptr, 4096, events);
    k.process<double>(wideChannels, nullptr, 4096, events);
    k.process<double>(wideChannels, nullptr, 1, EventList());
  }
  k.params()->flush(p, events.list(), nullptr);
  p->stop_processing(p);
  p->reset(p);
  p->start_processing(p);
  for (clap_id id = 0; id < 6; ++id) {
    k.params()->get_value(p, id, &value);
    k.params()->value_to_text(p, id, value, text, sizeof text);
    k.params()->text_to_value(p, id, text, &value);
  }
  k.state()->load(p, in.input());
  p->get_extension(p, CLAP_EXT_STATE);
  EXPECT_EQ(allocationsMade(), before);
}

}  // namespace
}  // namespace keldarro::reliability
