// The CLAP loader against the CLAP gain fixture, whose output is exactly
// input × Gain with each parameter event applied at its own frame, and
// which counts every call the host makes out of the prescribed order.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "clap_effect.h"
#include "dynamic_library.h"
#include "fixtures/clap_gain_facts.h"
#include "host_error.h"
#include "memory_audio.h"
#include "offline_render.h"
#include "open_effect.h"

namespace vst2host {
namespace {

using namespace clap_gain_fixture;
using testing::MemorySink;
using testing::MemorySource;

constexpr double kRate = 48000.0;
constexpr int kGain = 0, kSpare = 1;  // indices into parameters()

// The fixture's own counters, read through the library the host loaded
// (the system hands back the same one).
int& fixtureCounter(const char* name) {
  // Static, so that the library stays loaded until the process ends. The counters can then still
  // be read in TearDown, after the effect has let go of its own handle.
  static const DynamicLibrary library(FIXTURE_CLAP_GAIN);
  return *static_cast<int*>(library.symbol(name));
}

// The effect is opened while the test object is constructed, before SetUp runs, so the count of
// violations starts after the opening. Each test gets an instance of its own.
class ClapGain : public ::testing::Test {
 protected:
  void SetUp() override { fixtureCounter(kViolationsSymbol) = 0; }
  void TearDown() override {
    // Closed before the counters are read, so that the calls made on closing are counted too. Left
    // to the destructor, the effect would still be open here and its entry init unmatched.
    effect.reset();
    EXPECT_EQ(fixtureCounter(kViolationsSymbol), 0) << "calls out of the prescribed order";
    EXPECT_EQ(fixtureCounter(kOpenInitsSymbol), 0) << "every entry init is matched by a deinit";
  }

  std::unique_ptr<Effect> effect = openEffect(FIXTURE_CLAP_GAIN);
};

// Interleaved stereo, two samples a frame: frame 0 is −0.5, 0.25. The channels repeat after 89 and
// 31 frames and run in opposite directions, so swapped channels or a block read from the wrong
// place give different values.
std::vector<double> steps(std::size_t frames) {
  std::vector<double> samples;
  for (std::size_t i = 0; i < frames; ++i) {
    samples.push_back(static_cast<double>(i % 89) / 89.0 - 0.5);
    samples.push_back(0.25 - static_cast<double>(i % 31) / 31.0);
  }
  return samples;
}

TEST_F(ClapGain, DescribesItselfByIdsRangesAndTexts) {
  EXPECT_EQ(effect->formatName(), "CLAP");
  EXPECT_EQ(effect->name(), kName);
  EXPECT_EQ(effect->vendor(), kVendor);
  EXPECT_EQ(effect->numInputs(), kNumChannels);
  EXPECT_EQ(effect->numOutputs(), kNumChannels);
  EXPECT_TRUE(effect->canProcess(SamplePrecision::Double));
  const std::vector<EffectParameter>& parameters = effect->parameters();
  ASSERT_EQ(parameters.size(), 2u);
  // The key is the plug-in's own id as text, not the position in this list, which is what kGain
  // and kSpare are.
  EXPECT_EQ(parameters[kGain].key, std::to_string(kGainId));
  EXPECT_EQ(parameters[kGain].name, "Gain");
  EXPECT_EQ(parameters[kGain].maximum, kMaxGain);
  EXPECT_EQ(parameters[kGain].defaultValue, kDefaultGain);
  EXPECT_EQ(parameters[kSpare].key, std::to_string(kSpareId));
  EXPECT_EQ(effect->parameter(kGain), kDefaultGain);
  EXPECT_EQ(effect->parameterDisplay(kGain), "0.50 x");
}

TEST_F(ClapGain, RendersEveryFrameInBothPrecisionsAndAnyBlockSize) {
  for (SamplePrecision precision : {SamplePrecision::Single, SamplePrecision::Double}) {
    for (int block : {1, 64, 1000}) {
      SCOPED_TRACE("block " + std::to_string(block) + (precision == SamplePrecision::Double ? " double" : " float"));
      const std::vector<double> input = steps(2500);
      MemorySource source(2, kRate, input);
      MemorySink sink;
      RenderOptions options;
      options.blockSize = block;
      options.precision = precision;
      // The tail comes on top of the input: 2500 + 10 = 2510 frames.
      options.tailFrames = 10;
      EXPECT_EQ(renderOffline(*effect, source, sink, options), 2510);
      ASSERT_EQ(sink.frames(), 2510u);
      for (std::size_t i = 0; i < input.size(); ++i) {
        const float gain = static_cast<float>(kDefaultGain);
        // The comparison is exact, so the expected value must round as the single path does: the
        // input to float first, then the product in float. Multiplying in double and rounding
        // afterwards could differ in the last bit.
        const double expected = precision == SamplePrecision::Single
                                    ? static_cast<double>(static_cast<float>(input[i]) * gain)
                                    : input[i] * kDefaultGain;
        ASSERT_EQ(sink.samples()[i], expected) << "sample " << i;
      }
      EXPECT_EQ(sink.at(2505, 0), 0.0) << "the tail is silence";
    }
  }
}

// The fixture applies each event at its frame, so a ramp's value shows
// from the frame the host stamped it with: the first of each block.
TEST_F(ClapGain, RampArrivesAtTheFirstFrameOfEveryBlock) {
  const std::size_t frames = 1000;
  const int block = 100;
  // An input of constant 1.0 makes each output sample the gain itself.
  MemorySource source(2, kRate, std::vector<double>(2 * frames, 1.0));
  MemorySink sink;
  RenderOptions options;
  options.blockSize = block;
  options.precision = SamplePrecision::Double;
  options.ramps = {{kGain, 0.0f, 1.0f}};
  renderOffline(*effect, source, sink, options);
  for (std::size_t i = 0; i < frames; ++i) {
    // The integer division takes a frame back to the start of its block: 257 / 100 * 100 = 200, so
    // the gain is 0.2 for frames 200 to 299. The ramp's value passes through float, and the
    // expected one must too.
    const float gain = static_cast<float>(static_cast<double>(i / block * block) / frames);
    ASSERT_EQ(sink.at(i, 1), static_cast<double>(gain)) << "frame " << i;
  }
}

TEST_F(ClapGain, ChangesReachItAtTheirFramesOrAtTheNextBlock) {
  // Outside processing: at once, through flush.
  effect->setParameter(kGain, 1.5);
  EXPECT_EQ(effect->parameter(kGain), 1.5);

  constexpr int kFrames = 32;
  std::vector<double> in(kFrames, 1.0), left(kFrames), right(kFrames);
  const double* inputs[] = {in.data(), in.data()};
  double* outputs[] = {left.data(), right.data()};
  // Each entry is frame, parameter index, value, in order of frame. Two changes may share a frame:
  // at 20 both parameters change.
  const ParameterChange changes[] = {{8, kGain, 0.25}, {20, kSpare, 1.0}, {20, kGain, 2.0}};
  effect->start(kRate, kFrames, SamplePrecision::Double);
  effect->process(inputs, outputs, kFrames, changes, 3);
  for (int i = 0; i < kFrames; ++i) {
    // The 1.5 set before the start lasts for frames 0 to 7, 0.25 for 8 to 19 and 2.0 from 20 on.
    ASSERT_EQ(left[static_cast<std::size_t>(i)], i < 8 ? 1.5 : i < 20 ? 0.25 : 2.0) << "frame " << i;
  }
  // Between blocks: held for frame 0 of the next one.
  effect->setParameter(kGain, 0.75);
  effect->process(inputs, outputs, kFrames, nullptr, 0);
  effect->stop();
  EXPECT_EQ(left[0], 0.75);
  // A change handed to process() must also show in what the host reports for the parameter.
  EXPECT_EQ(effect->parameter(kSpare), 1.0);
}

TEST_F(ClapGain, StateTravelsThroughShortReadsAndWritesAndWrongBytesAreRefused) {
  effect->setParameter(kGain, 1.25);
  effect->setParameter(kSpare, 0.125);
  std::vector<unsigned char> state;
  ASSERT_TRUE(effect->saveState(state));
  ASSERT_EQ(state.size(), static_cast<std::size_t>(kStateBytes)) << "every piece written kept";
  double gain = 0.0;
  // The state begins with the gain as the eight bytes of a double.
  std::memcpy(&gain, state.data(), 8);
  EXPECT_EQ(gain, 1.25);

  // A second instance beside the fixture's. It is destroyed when the test body ends, before
  // TearDown expects the count of inits to be back at 0.
  const std::unique_ptr<Effect> fresh = openEffect(FIXTURE_CLAP_GAIN);
  EXPECT_EQ(fixtureCounter(kOpenInitsSymbol), 1) << "one entry init serves both instances";
  fresh->loadState(state);
  EXPECT_EQ(fresh->parameter(kGain), 1.25);
  EXPECT_EQ(fresh->parameter(kSpare), 0.125);

  std::vector<unsigned char> longer = state;
  longer.push_back(0);
  // One byte short, one byte too many and none at all: the length must match exactly.
  for (const auto& wrong : {std::vector<unsigned char>(state.begin(), state.end() - 1), longer,
                            std::vector<unsigned char>{}}) {
    EXPECT_THROW(fresh->loadState(wrong), HostError) << wrong.size() << " bytes";
  }
  EXPECT_EQ(fresh->parameter(kGain), 1.25) << "a refused state changes nothing";
}

// Constructs ClapEffect directly and not through openEffect, so the CLAP loader answers for all
// three locations.
TEST(ClapLoading, RefusesWhatIsNotACLAPPlugin) {
  const auto folder = std::filesystem::temp_directory_path() / "plughost-clap-loading";
  std::filesystem::create_directories(folder);
  const std::pair<std::string, const char*> cases[] = {
      {(folder / "absent.clap").string(), "absent.clap: no such file"},
      {folder.string() + "/", "is a folder"},
      // A library that loads, but a VST 2 plug-in's.
      {FIXTURE_GAIN_PLUGIN, "is not a CLAP plug-in: it exports no clap_entry"},
  };
  for (const auto& [location, message] : cases) {
    try {
      ClapEffect effect(location);
      // Records the failure without leaving the loop, so the other cases still run and the folder
      // is removed.
      ADD_FAILURE() << location << " loaded";
    } catch (const HostError& refusal) {
      // Only a part of the message is looked for, since the full text may also hold the path of
      // the temporary folder.
      EXPECT_NE(std::string(refusal.what()).find(message), std::string::npos) << refusal.what();
    }
  }
  std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace vst2host
