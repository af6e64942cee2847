// The format-neutral face of a loaded effect: which loader a location
// chooses, and the VST 2 effect over the gain fixture, whose output is
// exactly input × Gain, so a change's frame shows in the samples.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/gain_plugin_facts.h"
#include "host_error.h"
#include "open_effect.h"
#include "plugin_instance.h"
#include "vst2_effect.h"

namespace vst2host {
namespace {

using namespace gain_fixture;

TEST(EffectLocation, NamesItsFormat) {
  const std::pair<const char*, const char*> cases[] = {
      {"Keldarro.clap", "CLAP"},
      {"/usr/lib/clap/Keldarro.CLAP", "CLAP"},
      {"Keldarro.vst3", "VST 3"},
      {"/usr/lib/vst3/Keldarro.vst3/", "VST 3"},
      {"keldarro.lv2", "LV2"},
      {"/usr/lib/lv2/keldarro.lv2/", "LV2"},
      {"urn:example:keldarro", "LV2"},
      {"http://example.org/plugins/keldarro", "LV2"},
      {"Keldarro.so", "VST 2"},
      {"Keldarro64.dll", "VST 2"},
      {"C:\\VST\\Keldarro64.dll", "VST 2"},
      {"plugins.clap/Keldarro.so", "VST 2"},  // a folder's name is not the file's
      {"Keldarro", "VST 2"},
  };
  for (const auto& [location, format] : cases) EXPECT_EQ(formatOfLocation(location), format) << location;
}

TEST(EffectLocation, OpensVst2AndPassesItsRefusalsOn) {
  const std::unique_ptr<Effect> effect = openEffect(FIXTURE_GAIN_PLUGIN);
  EXPECT_EQ(effect->formatName(), "VST 2");
  EXPECT_EQ(effect->name(), kEffectName);
  EXPECT_NE(dynamic_cast<Vst2Effect*>(effect.get()), nullptr);
  // The VST 2 loader's own refusals come through unchanged.
  EXPECT_THROW(openEffect(FIXTURE_WRONG_MAGIC), HostError);
}

class GainEffect : public ::testing::Test {
 protected:
  Vst2Effect effect{FIXTURE_GAIN_PLUGIN};
};

TEST_F(GainEffect, ListsParametersByIndexWithTheValuesItStartedWith) {
  const std::vector<EffectParameter>& parameters = effect.parameters();
  ASSERT_EQ(parameters.size(), 2u);
  EXPECT_EQ(parameters[0].key, "0");
  EXPECT_EQ(parameters[0].name, "Gain");
  EXPECT_EQ(parameters[0].unit, "x");
  EXPECT_EQ(parameters[0].defaultValue, kDefaultGain);
  EXPECT_EQ(parameters[1].key, "1");
  EXPECT_EQ(effect.numInputs(), kNumChannels);
  EXPECT_TRUE(effect.canProcess(SamplePrecision::Double));
  effect.setParameter(kGainIndex, 0.25);
  EXPECT_EQ(effect.parameter(kGainIndex), 0.25);
  EXPECT_EQ(effect.parameterDisplay(kGainIndex), "0.250");
}

// VST 2 hears parameters only between calls: a change inside the block cuts
// the call there, changes at frame 0 come before the one call.
TEST_F(GainEffect, AChangeTakesEffectAtItsFrame) {
  constexpr int kFrames = 64;
  std::vector<double> in(kFrames, 1.0), left(kFrames), right(kFrames);
  const double* inputs[] = {in.data(), in.data()};
  double* outputs[] = {left.data(), right.data()};
  const ParameterChange changes[] = {{0, kGainIndex, 0.25}, {10, kGainIndex, 0.75}, {40, kGainIndex, 1.0}};
  effect.start(48000.0, kFrames, SamplePrecision::Double);
  effect.process(inputs, outputs, kFrames, changes, 3);
  effect.stop();
  for (int i = 0; i < kFrames; ++i) {
    const double expected = i < 10 ? 0.25 : i < 40 ? 0.75 : 1.0;
    ASSERT_EQ(left[static_cast<std::size_t>(i)], expected) << "frame " << i;
    ASSERT_EQ(right[static_cast<std::size_t>(i)], expected) << "frame " << i;
  }
  EXPECT_FALSE(effect.plugin().resumed());
}

TEST_F(GainEffect, HasNoStateOfItsOwnAndRefusesBytes) {
  std::vector<unsigned char> bytes;
  EXPECT_FALSE(effect.saveState(bytes)) << "the fixture keeps parameter lists, not chunks";
  EXPECT_THROW(effect.loadState({1, 2, 3}), HostError);
}

}  // namespace
}  // namespace vst2host
