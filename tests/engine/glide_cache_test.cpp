// The glide cache holds a call's glided values for the next call with the
// same glide pairs, bit for bit, and as many frames.
#include "engine/glide_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace keldarro {
namespace {

TEST(GlideCache, HoldsExactlyTheCallItRemembered) {
  const struct {
    const char* name;
    std::function<void(EngineState&)> change;
    int32_t frames;
    bool held;
  } cases[] = {
      {"the same pairs and frames", [](EngineState&) {}, 256, true},
      {"one frame more", [](EngineState&) {}, 257, false},
      {"one end moved by an ulp", [](EngineState& s) { s.outputEnd = std::nextafter(s.outputEnd, 2.0); }, 256,
       false},
      {"a start moved", [](EngineState& s) { s.cutoffStart = 0.25; }, 256, false},
      {"-0.0 for 0.0", [](EngineState& s) { s.overEnd = -0.0; }, 256, false},
  };
  for (const auto& c : cases) {
    const auto cache = std::make_unique<GlideCache>();
    EngineState s{};
    s.overEnd = 0.0;
    EXPECT_FALSE(cache->holdsCall(s, 256)) << c.name << ": a new cache holds no call";
    cache->remember(s, 256);
    EXPECT_TRUE(cache->holdsCall(s, 256)) << c.name;
    c.change(s);
    EXPECT_EQ(cache->holdsCall(s, c.frames), c.held) << c.name;
  }
}

TEST(GlideCache, NaNPairsAreHeldAndLongCallsNever) {
  const auto cache = std::make_unique<GlideCache>();
  EngineState s{};
  s.driveEnd = std::nan("");
  cache->remember(s, 64);
  EXPECT_TRUE(cache->holdsCall(s, 64)) << "a NaN pair is the same pair again";

  // A call too long to keep holds nothing, nor does one that uses the
  // scratch rows after it was remembered.
  cache->remember(s, GlideCache::kFrames + 1);
  EXPECT_FALSE(cache->holdsCall(s, GlideCache::kFrames + 1));
  cache->remember(s, GlideCache::kFrames);
  EXPECT_TRUE(cache->holdsCall(s, GlideCache::kFrames));
  cache->scratch();
  EXPECT_FALSE(cache->holdsCall(s, GlideCache::kFrames));
}

}  // namespace
}  // namespace keldarro
