// The glide cache holds the glide quotients of the last call short enough to
// keep, for the next call of as many frames whatever its settings; it knows
// a call with the last call's very glide pairs and frame count; and it
// remembers what a steady pair's glide gave at a frame count.
#include "engine/glide_cache.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>

namespace keldarro {
namespace {

TEST(GlideCache, HoldsTheFrameCountItRemembered) {
  const struct {
    const char* name;
    int32_t remembered, asked;
    bool held;
  } cases[] = {
      {"the same count", 256, 256, true},
      {"one frame more", 256, 257, false},
      {"one frame less", 256, 255, false},
      {"a one-frame call", 1, 1, true},
      {"the longest call kept", GlideCache::kFrames, GlideCache::kFrames, true},
      {"a call too long to keep", GlideCache::kFrames + 1, GlideCache::kFrames + 1, false},
  };
  for (const auto& c : cases) {
    const auto cache = std::make_unique<GlideCache>();
    EXPECT_FALSE(cache->holds(c.asked)) << c.name << ": a new cache holds no call";
    cache->remember(c.remembered);
    EXPECT_EQ(cache->holds(c.asked), c.held) << c.name;
  }
}

TEST(GlideCache, ALongCallDropsTheQuotientsHeld) {
  // A call too long to keep works its quotients out in the same row, run
  // after run: what was held before is gone.
  const auto cache = std::make_unique<GlideCache>();
  cache->remember(512);
  ASSERT_TRUE(cache->holds(512));
  cache->remember(GlideCache::kFrames + 1);
  EXPECT_FALSE(cache->holds(512));
  EXPECT_FALSE(cache->holds(GlideCache::kFrames + 1));
}

TEST(GlideCache, KnowsTheSameCallBitForBit) {
  auto nanDrive = [](EngineState& s) { s.driveStart = s.driveEnd = std::nan(""); };
  const struct {
    const char* name;
    std::function<void(EngineState&)> before, after;
    int32_t frames;
    bool same;
  } cases[] = {
      {"the same pairs and frames", [](EngineState&) {}, [](EngineState&) {}, 48, true},
      {"one frame more", [](EngineState&) {}, [](EngineState&) {}, 49, false},
      {"one end moved by an ulp", [](EngineState&) {},
       [](EngineState& s) { s.outputEnd = std::nextafter(s.outputEnd, 2.0); }, 48, false},
      {"a start moved", [](EngineState&) {}, [](EngineState& s) { s.cutoffStart = 0.25; }, 48, false},
      {"-0.0 for 0.0", [](EngineState&) {}, [](EngineState& s) { s.overEnd = -0.0; }, 48, false},
      {"a NaN pair again", nanDrive, [](EngineState&) {}, 48, true},
  };
  for (const auto& c : cases) {
    const auto cache = std::make_unique<GlideCache>();
    EngineState s{};
    s.overEnd = 0.0;
    c.before(s);
    EXPECT_FALSE(cache->sameCall(s, 48)) << c.name << ": a new cache knows no call";
    cache->noteCall(s, 48);
    c.after(s);
    EXPECT_EQ(cache->sameCall(s, c.frames), c.same) << c.name;
  }
}

TEST(SteadyGlides, RemembersEachGlideByItsValueAndFrameCount) {
  SteadyGlides steady;
  const uint64_t tenth = bitsOf(0.1), tenthUp = bitsOf(std::nextafter(0.1, 1.0));
  EXPECT_EQ(steady.found(4, tenth, 512), SteadyGlides::Found::kNotYet);
  steady.note(4, tenth, 512, SteadyGlides::Found::kSame);
  steady.note(5, tenth, 512, SteadyGlides::Found::kVaries);
  EXPECT_EQ(steady.found(4, tenth, 512), SteadyGlides::Found::kSame);
  EXPECT_EQ(steady.found(5, tenth, 512), SteadyGlides::Found::kVaries) << "each glide on its own";
  EXPECT_EQ(steady.found(4, tenthUp, 512), SteadyGlides::Found::kNotYet) << "a value one ulp away";
  EXPECT_EQ(steady.found(4, tenth, 511), SteadyGlides::Found::kNotYet) << "another frame count";
  EXPECT_EQ(steady.found(3, tenth, 512), SteadyGlides::Found::kNotYet);
}

}  // namespace
}  // namespace keldarro
