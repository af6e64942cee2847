// The VST 3 fuzz scripts in every build: a fixed stream of pseudo-random
// scripts, so that the sanitizer builds and the Windows builds check the
// same calls the fuzzer makes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "vst3_fuzz_session.h"

namespace keldarro::reliability {
namespace {

TEST(Vst3FuzzReplay, PseudoRandomScriptsFindNothing) {
  uint64_t state = 0x9E3779B97F4A7C15ull;
  for (int script = 0; script < 300; ++script) {
    std::vector<uint8_t> bytes(64 + script * 7 % 900);
    for (uint8_t& b : bytes) {
      state ^= state << 13;
      state ^= state >> 7;
      state ^= state << 17;
      b = static_cast<uint8_t>(state >> 24);
    }
    EXPECT_EQ(runVst3Script(bytes.data(), bytes.size()), "") << "script " << script;
  }
}

}  // namespace
}  // namespace keldarro::reliability
