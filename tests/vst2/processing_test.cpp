// Audio through the record reaches the engine unchanged, at the host's
// current sample rate, in both precisions and in place.
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine.h"
#include "plugin_fixture.h"

namespace keldarro::testing {
namespace {

// Compares what comes out of the record with what a bare Engine, or a second plug-in instance,
// makes of the same input, sample for sample. This works because both sides start from the same
// rand() seed and are then given the same parameters and blocks in the same order. The templates
// run the checks in float and double, picking the record entry by the size of the sample type. The
// fixed seed and block length are shared by the helpers below.
constexpr unsigned kSeed = 4242;
constexpr int kFrames = 700;

template <typename Sample>
struct Block {
  std::vector<Sample> left, right;
  explicit Block(int frames) : left(frames), right(frames) {
    uint32_t lcg = 7;
    for (int i = 0; i < frames; ++i) {
      // The generator starts from a constant and wraps at 32 bits, so blocks of equal length have
      // equal content. The top 24 bits are scaled to -0.5 up to just under 0.5: the first step
      // gives 1025555898, and so a left sample of about -0.261.
      lcg = lcg * 1664525u + 1013904223u;
      left[i] = static_cast<Sample>(static_cast<double>(lcg >> 8) / 16777216.0 - 0.5);
      // The right channel follows the left but adds a ramp repeating after 50 frames, so swapped
      // channels would be noticed.
      right[i] = static_cast<Sample>(0.3 * left[i] + (i % 50) * 0.01);
    }
  }
  bool operator==(const Block& o) const { return left == o.left && right == o.right; }
};

// The instance and a bare engine drawing the same seeds from rand().
struct Twins {
  Instance plugin;
  Engine engine;
  // The comma operator reseeds rand() right before each construction, so the engine sees the
  // sequence from its start no matter how many numbers the plug-in drew.
  Twins()
      : plugin((std::srand(kSeed), makeInstance())),
        engine((std::srand(kSeed), [] { return std::rand(); })) {}
};

template <typename Sample>
Block<Sample> throughRecord(Keldarro& k, const Block<Sample>& in) {
  // The output is sized from the input, but kFrames frames are processed, so blocks passed in must
  // hold at least that many.
  Block<Sample> out(static_cast<int>(in.left.size()));
  // The record's entries take non-const inputs; the cast lets a const block be passed.
  Sample* ins[2] = {const_cast<Sample*>(in.left.data()), const_cast<Sample*>(in.right.data())};
  Sample* outs[2] = {out.left.data(), out.right.data()};
  AEffect* r = k.getAeffect();
  if constexpr (sizeof(Sample) == sizeof(float))
    r->processReplacing(r, ins, outs, kFrames);
  else
    r->processDoubleReplacing(r, ins, outs, kFrames);
  return out;
}

template <typename Sample>
Block<Sample> throughEngine(Engine& e, const Block<Sample>& in, float rate) {
  Block<Sample> out(static_cast<int>(in.left.size()));
  const Sample* ins[2] = {in.left.data(), in.right.data()};
  Sample* outs[2] = {out.left.data(), out.right.data()};
  if constexpr (sizeof(Sample) == sizeof(float))
    e.processReplacing(ins, outs, kFrames, rate);
  else
    e.processDoubleReplacing(ins, outs, kFrames, rate);
  return out;
}

template <typename Sample>
void expectEngineRunsAtTheHostsRate() {
  // Both sides keep their state across the three comparisons, so a block run on one side alone
  // would upset the later ones.
  Twins t;
  const Block<Sample> in(kFrames);
  t.plugin->setParameter(kParamCutoff, 0.8f);
  t.engine.parameters().set(kParamCutoff, 0.8f);
  EXPECT_TRUE(throughRecord(*t.plugin, in) == throughEngine(t.engine, in, 44100.0f)) << "before any rate";
  dispatch(*t.plugin, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  EXPECT_TRUE(throughRecord(*t.plugin, in) == throughEngine(t.engine, in, 48000.0f)) << "at 48000";
  // The plug-in must ignore a rate of 0, so the engine is still given 48000 for the last block.
  dispatch(*t.plugin, effSetSampleRate, 0, 0, nullptr, 0.0f);
  EXPECT_TRUE(throughRecord(*t.plugin, in) == throughEngine(t.engine, in, 48000.0f)) << "after rate 0";
}

TEST(Processing, TheEngineRunsAtTheHostsCurrentRate) {
  expectEngineRunsAtTheHostsRate<float>();
  expectEngineRunsAtTheHostsRate<double>();
}

template <typename Sample>
void expectInPlaceMatchesSeparateBuffers() {
  Twins separate, inPlace;
  Block<Sample> in(kFrames);
  // This has to be computed before the in-place call, which overwrites the input block.
  const Block<Sample> expected = throughRecord(*separate.plugin, in);
  Sample* channels[2] = {in.left.data(), in.right.data()};
  AEffect* r = inPlace.plugin->getAeffect();
  if constexpr (sizeof(Sample) == sizeof(float))
    r->processReplacing(r, channels, channels, kFrames);
  else
    r->processDoubleReplacing(r, channels, channels, kFrames);
  EXPECT_TRUE(in == expected);
}

TEST(Processing, InPlaceGivesTheSameAsSeparateBuffers) {
  expectInPlaceMatchesSeparateBuffers<float>();
  expectInPlaceMatchesSeparateBuffers<double>();
}

// Without buffers the call is skipped whole: not even a glide step is spent.
TEST(Processing, MissingBuffersMakeACallWithoutEffect) {
  Twins a, b;
  const Block<double> in(kFrames);
  AEffect* r = a.plugin->getAeffect();
  double* one[2] = {nullptr, nullptr};
  // Moving drive from its default of 0.1 to 0.4 gives both instances a pending glide. If one of
  // the empty calls to a used up part of it, the final blocks would differ.
  a.plugin->setParameter(kParamDrive, 0.4f);
  b.plugin->setParameter(kParamDrive, 0.4f);
  r->processDoubleReplacing(r, nullptr, nullptr, kFrames);
  // Here the channel arrays exist but hold null pointers, the second way in which buffers can be
  // missing.
  r->processDoubleReplacing(r, one, one, kFrames);
  float* none[2] = {nullptr, nullptr};
  r->processReplacing(r, none, none, kFrames);
  EXPECT_TRUE(throughRecord(*a.plugin, in) == throughRecord(*b.plugin, in));
}

TEST(Processing, TheAccumulatingEntryLeavesOutputsAlone) {
  auto k = makeInstance();
  std::vector<float> left(16, 0.5f), right(16, -0.5f);
  float* channels[2] = {left.data(), right.data()};
  AEffect* r = k->getAeffect();
  // With shared buffers, accumulating would turn 0.5 into 1.0.
  r->process(r, channels, channels, 16);
  EXPECT_EQ(left, std::vector<float>(16, 0.5f));
  EXPECT_EQ(right, std::vector<float>(16, -0.5f));
}

}  // namespace
}  // namespace keldarro::testing
