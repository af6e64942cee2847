// The LV2 descriptor's functions, called in process as a host calls them:
// which rates instantiate, how control values reach the core (as a new
// parameter value reaches it in every format), what unconnected ports and
// empty runs leave alone, and what activation resets.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "lv2_fixture.h"

namespace keldarro::lv2 {
namespace {

using testing::HostedInstance;
using testing::sameBits;

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST(Lv2Descriptor, InstantiatesAtTheRatesTheCoreAcceptsOnly) {
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double rate;
    bool accepted;
  } cases[] = {{44100.0, true}, {1000.0, true},  {192000.0, true}, {1e7, true},
               {999.999, false}, {0.0, false}, {-44100.0, false}, {1.5e7, false},
               {inf, false},     {-inf, false}, {std::nan(""), false}};
  for (const auto& c : cases) {
    HostedInstance instance(c.rate);
    EXPECT_EQ(instance.valid(), c.accepted) << c.rate;
  }
}

TEST(Lv2Descriptor, NamesItsUriAndOffersNoExtension) {
  const LV2_Descriptor& d = descriptor();
  EXPECT_STREQ(d.URI, "urn:quillfen:keldarro");
  EXPECT_EQ(d.extension_data("http://lv2plug.in/ns/ext/state#interface"), nullptr);
  EXPECT_EQ(d.extension_data(""), nullptr);
}

// One block of the scenario: control values written before the run (NaN
// among them, and values outside 0..1), then `frames` frames.
struct Block {
  uint32_t frames;
  std::vector<std::pair<int32_t, float>> controls;
};

const std::vector<Block> kScenario = {
    {1, {}},
    {64, {{kParamCutoff, 0.9f}, {kParamDrive, 0.6f}}},
    {0, {{kParamOver, 0.7f}}},
    {513, {{kParamMeltdown, 0.4f}, {kParamCutoff, kNaN}}},
    {7, {{kParamDrive, 7.0f}, {kParamUnder, -0.5f}}},
    {1000, {{kParamOutput, kNaN}, {kParamCutoff, 0.05f}}},
};

// The reference: the core as the VST 2 build drives it, each new value set
// before the block, each block one processing call; an empty LV2 run is no
// call at all.
std::vector<float> referenceRender(unsigned seed, bool& matched, HostedInstance& lv2, bool inPlace) {
  std::srand(seed);
  KeldarroCore core;
  std::vector<float> left(HostedInstance::kMaxFrames), right(HostedInstance::kMaxFrames);
  std::vector<float> all;
  matched = true;
  uint32_t first = 0;
  for (const Block& block : kScenario) {
    for (const auto& [index, value] : block.controls) {
      core.setParameter(index, value);
      lv2.control(index) = value;
    }
    testing::fillSignal(left.data(), right.data(), block.frames, first);
    const float* in[2] = {left.data(), right.data()};
    float* out[2] = {left.data(), right.data()};
    if (block.frames > 0) core.process(in, out, static_cast<int32_t>(block.frames));

    lv2.run(block.frames, first);
    const uint32_t outLeft = inPlace ? kPortInputLeft : kPortOutputLeft;
    const uint32_t outRight = inPlace ? kPortInputRight : kPortOutputRight;
    matched = matched && sameBits(lv2.buffer(outLeft), left.data(), block.frames) &&
              sameBits(lv2.buffer(outRight), right.data(), block.frames);
    for (int32_t i = 0; i < kNumParameters; ++i) {
      const float a = lv2.adapter().core().parameter(i), b = core.parameter(i);
      matched = matched && std::memcmp(&a, &b, sizeof a) == 0;
    }
    all.insert(all.end(), left.begin(), left.begin() + block.frames);
    first += block.frames;
  }
  return all;
}

TEST(Lv2Run, EachRunSoundsAsTheCoreGivenTheNewValuesBeforeTheBlock) {
  for (const bool inPlace : {false, true}) {
    std::srand(11);
    HostedInstance lv2;
    ASSERT_TRUE(lv2.valid());
    if (inPlace) {
      lv2.connect(kPortOutputLeft, lv2.buffer(kPortInputLeft));
      lv2.connect(kPortOutputRight, lv2.buffer(kPortInputRight));
    }
    lv2.activate();
    bool matched = false;
    const std::vector<float> rendered = referenceRender(11, matched, lv2, inPlace);
    EXPECT_TRUE(matched) << (inPlace ? "in place" : "separate buffers");
    // The scenario is audible: the changes reach the sound at all.
    double energy = 0.0;
    for (float v : rendered) energy += static_cast<double>(v) * v;
    EXPECT_GT(energy, 1.0);
  }
}

// With an audio port unconnected, or no frames, a run writes nothing and the
// engine does not move: afterwards the instance sounds as one that never had
// that run, though it took the run's control values.
TEST(Lv2Run, UnconnectedAudioAndEmptyRunsLeaveTheEngineAlone) {
  for (const uint32_t missing : {kPortInputLeft, kPortInputRight, kPortOutputLeft, kPortOutputRight, kNumPorts}) {
    std::srand(5);
    HostedInstance skipped;
    std::srand(5);
    HostedInstance reference;
    skipped.run(100, 0);
    reference.run(100, 0);

    skipped.control(kParamCutoff) = reference.control(kParamCutoff) = 0.8f;
    if (missing < kNumPorts) {
      skipped.connect(missing, nullptr);
      std::vector<float> before(skipped.buffer(kPortOutputLeft), skipped.buffer(kPortOutputLeft) + 50);
      skipped.run(50, 100);
      EXPECT_TRUE(sameBits(before.data(), skipped.buffer(kPortOutputLeft), 50)) << "port " << missing;
      skipped.connect(missing, skipped.buffer(missing));
    } else {
      skipped.run(0, 100);
    }
    skipped.run(300, 100);
    reference.run(300, 100);
    EXPECT_TRUE(sameBits(skipped.buffer(kPortOutputLeft), reference.buffer(kPortOutputLeft), 300)) << missing;
    EXPECT_TRUE(sameBits(skipped.buffer(kPortOutputRight), reference.buffer(kPortOutputRight), 300)) << missing;
  }
}

TEST(Lv2Run, AnUnconnectedControlKeepsItsLastValueAndStrayPortsAreIgnored) {
  HostedInstance lv2;
  lv2.control(kParamDrive) = 0.25f;
  lv2.run(16, 0);
  lv2.connect(kFirstControlPort + kParamDrive, nullptr);
  float stray = 0.9f;
  lv2.connect(kNumPorts, &stray);
  lv2.connect(0xffffffffu, &stray);
  lv2.run(16, 16);
  EXPECT_EQ(lv2.adapter().core().parameter(kParamDrive), 0.25f);
}

// Activation before any audio keeps the instance as it was made; after audio
// it starts over at the same rate and values with seeds drawn then, just as
// an instance made at that moment would.
TEST(Lv2Activate, StartsOverOnlyAfterAudioHasRun) {
  std::srand(21);
  HostedInstance a(48000.0);
  std::srand(21);
  HostedInstance fresh(48000.0);
  a.control(kParamOver) = fresh.control(kParamOver) = 0.6f;
  a.activate();
  a.activate();
  fresh.activate();
  a.run(700, 0);
  fresh.run(700, 0);
  EXPECT_TRUE(sameBits(a.buffer(kPortOutputLeft), fresh.buffer(kPortOutputLeft), 700));

  // Deactivation keeps everything.
  a.deactivate();
  a.run(300, 700);
  fresh.run(300, 700);
  EXPECT_TRUE(sameBits(a.buffer(kPortOutputRight), fresh.buffer(kPortOutputRight), 300));

  a.connect(kFirstControlPort + kParamOver, nullptr);  // the value must survive the restart
  std::srand(99);
  a.activate();
  std::srand(99);
  HostedInstance later(48000.0);
  later.control(kParamOver) = 0.6f;
  a.run(900, 0);
  later.run(900, 0);
  EXPECT_TRUE(sameBits(a.buffer(kPortOutputLeft), later.buffer(kPortOutputLeft), 900));
  EXPECT_TRUE(sameBits(a.buffer(kPortOutputRight), later.buffer(kPortOutputRight), 900));
}

}  // namespace
}  // namespace keldarro::lv2
