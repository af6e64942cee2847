// Rendering and parameter-list presets against the gain fixture, whose
// output is exactly input × Gain when the host keeps the processing rules,
// so every frame can be checked.
#include <gtest/gtest.h>

#include "fixtures/gain_plugin_facts.h"
#include "host_error.h"
#include "memory_audio.h"
#include "offline_render.h"
#include "plugin_info.h"
#include "plugin_instance.h"
#include "preset_transfer.h"

namespace vst2host {
namespace {

using testing::MemorySink;
using testing::MemorySource;
using namespace gain_fixture;

constexpr double kRate = 48000.0;

// Samples are interleaved, frame by frame. Each channel is offset by 0.01, so swapped channels
// show, and the values repeat only after 97 frames, which divides none of the block sizes used
// below, so a repeated or dropped block shows too. For example frame 98 on channel 1 gives 1/97 -
// 0.5 + 0.01, about -0.48.
std::vector<double> ramp(int channels, std::size_t frames) {
  std::vector<double> samples;
  for (std::size_t i = 0; i < frames; ++i) {
    for (int c = 0; c < channels; ++c) samples.push_back(static_cast<double>(i % 97) / 97.0 - 0.5 + 0.01 * c);
  }
  return samples;
}

// GoogleTest builds a new fixture object for each test, so a test starts from a newly loaded
// plug-in at its default gain and can change parameters and programs without affecting the next
// test.
class GainFixture : public ::testing::Test {
 protected:
  PluginInstance plugin{FIXTURE_GAIN_PLUGIN};
};

TEST_F(GainFixture, DescribesWhatTheRecordAndDispatcherSay) {
  const PluginInfo info = describePlugin(plugin);
  EXPECT_EQ(info.effectName, kEffectName);
  EXPECT_EQ(info.vendor, kVendor);
  EXPECT_EQ(info.uniqueId, kUniqueId);
  EXPECT_EQ(fourCharText(info.uniqueId), "fxgn");
  EXPECT_EQ(info.numPrograms, kNumPrograms);
  // The vectors are compared element by element, so the order in which flagNames lists the flags
  // is checked as well.
  EXPECT_EQ(flagNames(info.flags), (std::vector<std::string>{"effFlagsCanReplacing", "effFlagsCanDoubleReplacing"}));
  ASSERT_EQ(info.parameters.size(), 2u);
  EXPECT_EQ(info.parameters[0].name, "Gain");
  EXPECT_EQ(info.parameters[0].label, "x");
  EXPECT_EQ(info.parameters[0].display, "0.500");
  EXPECT_EQ(info.parameters[0].value, kDefaultGain);
}

TEST_F(GainFixture, RendersEveryFrameInBothPrecisionsAndAnyBlockSize) {
  for (SamplePrecision precision : {SamplePrecision::Single, SamplePrecision::Double}) {
    // 2500 frames exercise the short last block: 64 leaves 4 frames over, 1000 leaves 500, and
    // 4096 is longer than the whole input. One plug-in instance serves all eight renders, so each
    // must leave it fit to start again.
    for (int block : {1, 64, 1000, 4096}) {
      SCOPED_TRACE("block " + std::to_string(block) + (precision == SamplePrecision::Double ? " double" : " float"));
      const std::vector<double> input = ramp(2, 2500);
      MemorySource source(2, kRate, input);
      MemorySink sink;
      RenderOptions options;
      options.blockSize = block;
      options.precision = precision;
      EXPECT_EQ(renderOffline(plugin, source, sink, options), 2500);
      ASSERT_EQ(sink.frames(), 2500u);
      ASSERT_EQ(sink.channels(), 2);
      for (std::size_t i = 0; i < input.size(); ++i) {
        // The single path narrows the input to float before the gain is applied, so the expected
        // value does the same. An exact comparison holds because the default gain is 0.5, and
        // halving these samples loses no bits.
        const double expected = precision == SamplePrecision::Single
                                    ? static_cast<double>(static_cast<float>(input[i]) * kDefaultGain)
                                    : input[i] * kDefaultGain;
        ASSERT_EQ(sink.samples()[i], expected) << "sample " << i;
      }
      EXPECT_FALSE(plugin.resumed()) << "processing switched off after the render";
    }
  }
}

TEST_F(GainFixture, MonoFeedsBothInputs) {
  MemorySource source(1, kRate, {0.5, -0.25, 1.0});
  MemorySink sink;
  renderOffline(plugin, source, sink, {});
  // Three mono frames come out as six interleaved samples: each input value is halved once for the
  // left and once for the right channel.
  EXPECT_EQ(sink.samples(), (std::vector<double>{0.25, 0.25, -0.125, -0.125, 0.5, 0.5}));
}

TEST_F(GainFixture, RefusesInputThatCannotFeedItsInputs) {
  MemorySource source(3, kRate, std::vector<double>(30, 0.0));
  MemorySink sink;
  // Three channels do not fit two inputs. The refusal has to come before the first write, which is
  // why the sink must still be empty.
  EXPECT_THROW(renderOffline(plugin, source, sink, {}), HostError);
  EXPECT_EQ(sink.frames(), 0u);
}

// The 100 input frames do not end on a 64-frame block edge, so the step from input to tail is
// checked inside a block. The result counts both parts, 100 + 150 = 250; frame 99 is the last one
// carrying input.
TEST_F(GainFixture, TailIsSilenceFedAfterTheInput) {
  MemorySource source(2, kRate, std::vector<double>(2 * 100, 1.0));
  MemorySink sink;
  RenderOptions options;
  options.blockSize = 64;
  options.tailFrames = 150;
  EXPECT_EQ(renderOffline(plugin, source, sink, options), 250);
  ASSERT_EQ(sink.frames(), 250u);
  EXPECT_EQ(sink.at(99, 1), kDefaultGain);
  for (std::size_t i = 100; i < 250; ++i) ASSERT_EQ(sink.at(i, 0), 0.0) << i;
}

TEST_F(GainFixture, RampStepsOncePerBlockFromItsStartToItsEnd) {
  const std::size_t frames = 1000;
  const int block = 100;
  MemorySource source(2, kRate, std::vector<double>(2 * frames, 1.0));
  MemorySink sink;
  RenderOptions options;
  options.blockSize = block;
  options.precision = SamplePrecision::Double;
  options.ramps = {{kGainIndex, 0.0f, 1.0f}};
  options.tailFrames = 50;
  renderOffline(plugin, source, sink, options);
  for (std::size_t i = 0; i < frames; ++i) {
    // Integer division rounds the frame down to its block's start: frame 250 gives 200, so the
    // gain is 200 / 1000 = 0.2. The divisor is the input length without the tail, so the last
    // input block runs at 0.9 and the end value is reached only in the tail. The quotient is
    // narrowed to float because parameters are floats, then widened again for the double samples.
    const float gain = static_cast<float>(static_cast<double>(i / block * block) / frames);
    ASSERT_EQ(sink.at(i, 0), static_cast<double>(gain)) << "frame " << i;
  }
  EXPECT_EQ(plugin.parameter(kGainIndex), 1.0f) << "the tail holds the end value";
}

TEST(RampValue, RunsFromTheFirstFrameToTheInputsEnd) {
  const ParameterRamp ramp{0, 0.2f, 0.6f};
  const struct {
    std::int64_t frame, frames;
    // Halfway, 0.2 + 0.5 × (0.6 - 0.2) = 0.4. Frames past the end hold the end value, and an input
    // of no frames gives the end value as well instead of dividing by zero.
    float expected;
  } cases[] = {{0, 100, 0.2f}, {50, 100, 0.4f}, {100, 100, 0.6f}, {150, 100, 0.6f}, {0, 0, 0.6f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(rampValueAt(ramp, c.frame, c.frames), c.expected) << c.frame;
}

TEST_F(GainFixture, RefusesSettingsNoRenderCanHave) {
  MemorySource source(2, kRate, std::vector<double>(20, 0.0));
  MemorySink sink;
  RenderOptions noBlock;
  noBlock.blockSize = 0;
  EXPECT_THROW(renderOffline(plugin, source, sink, noBlock), HostError);
  RenderOptions badRamp;
  // kNumParams is one past the last valid index, the smallest index that must be refused.
  badRamp.ramps = {{kNumParams, 0.0f, 1.0f}};
  EXPECT_THROW(renderOffline(plugin, source, sink, badRamp), HostError);
  MemorySource noRate(2, 0.0, std::vector<double>(20, 0.0));
  EXPECT_THROW(renderOffline(plugin, noRate, sink, {}), HostError);
}

TEST_F(GainFixture, ACancelledRenderStopsAndSwitchesProcessingOff) {
  MemorySource source(2, kRate, std::vector<double>(2 * 10000, 0.0));
  MemorySink sink;
  RenderOptions options;
  options.blockSize = 100;
  int blocks = 0;
  // The callback is asked once per block, before that block is written. Calls one to three return
  // false and the fourth returns true, so exactly 3 × 100 frames reach the sink before the render
  // throws.
  options.cancelled = [&blocks] { return ++blocks > 3; };
  EXPECT_THROW(renderOffline(plugin, source, sink, options), HostError);
  EXPECT_EQ(sink.frames(), 300u);
  EXPECT_FALSE(plugin.resumed());
}

TEST_F(GainFixture, ProgramPresetHoldsTheCurrentProgramAsAParameterList) {
  plugin.setParameter(kGainIndex, 0.25f);
  plugin.setProgramName("Quiet");
  const PresetFile preset = capturePreset(plugin, PresetScope::Program);
  EXPECT_EQ(preset.form, PresetForm::ProgramParameters);
  EXPECT_EQ(preset.fxId, kUniqueId);
  EXPECT_EQ(preset.fxVersion, kVersion);
  EXPECT_EQ(preset.programName, "Quiet");
  EXPECT_EQ(preset.parameters, (std::vector<float>{0.25f, 0.0f}));

  PluginInstance fresh(FIXTURE_GAIN_PLUGIN);
  // Going through encodePreset and decodePreset tests the file bytes as well as the transfer. A
  // second instance is used so that the values can have come only from the preset.
  applyPreset(fresh, decodePreset(encodePreset(preset)));
  EXPECT_EQ(fresh.parameter(kGainIndex), 0.25f);
  EXPECT_EQ(fresh.programName(), "Quiet");
}

TEST_F(GainFixture, BankPresetHoldsEveryProgramAndTheCurrentOne) {
  // setParameter and setProgramName act on the current program, so each program has to be selected
  // before it is changed. Program 0 keeps its default name, which is checked at the end.
  plugin.setProgram(0);
  plugin.setParameter(kGainIndex, 0.125f);
  plugin.setProgram(1);
  plugin.setParameter(kGainIndex, 0.875f);
  plugin.setProgramName("Loud");
  const PresetFile bank = capturePreset(plugin, PresetScope::Bank);
  EXPECT_EQ(bank.form, PresetForm::BankParameters);
  EXPECT_EQ(plugin.currentProgram(), 1) << "saving a bank leaves the current program as it was";
  ASSERT_EQ(bank.programs.size(), 2u);
  EXPECT_EQ(bank.currentProgram, 1);

  PluginInstance fresh(FIXTURE_GAIN_PLUGIN);
  applyPreset(fresh, decodePreset(encodePreset(bank)));
  // A newly loaded fixture starts on program 0, so finding program 1 here shows that the bank's
  // current program was applied too.
  EXPECT_EQ(fresh.currentProgram(), 1);
  EXPECT_EQ(fresh.parameter(kGainIndex), 0.875f);
  EXPECT_EQ(fresh.programName(), "Loud");
  fresh.setProgram(0);
  EXPECT_EQ(fresh.parameter(kGainIndex), 0.125f);
  EXPECT_EQ(fresh.programName(), "Program 1");
}

TEST_F(GainFixture, PresetsThatDoNotFitAreRefusedBeforeAnythingChanges) {
  // Each variant below is a valid preset with one thing broken, so a refusal can be traced to that
  // fault alone.
  const PresetFile good = capturePreset(plugin, PresetScope::Program);
  PresetFile otherPlugin = good;
  otherPlugin.fxId = fourCharCode('o', 't', 'h', 'r');
  PresetFile tooMany = good;
  tooMany.parameters.push_back(0.5f);
  PresetFile loud = good;
  loud.parameters[kGainIndex] = 4.0f;
  PresetFile chunk = good;
  chunk.form = PresetForm::ProgramChunk;
  chunk.chunk = {1, 2, 3};
  PresetFile bank = capturePreset(plugin, PresetScope::Bank);
  bank.programs.pop_back();
  PresetFile loudInBank = capturePreset(plugin, PresetScope::Bank);
  // Only the second program is bad. Refusing this bank without a change means that every program
  // is checked before the first one is written.
  loudInBank.programs[1].parameters[kGainIndex] = -1.0f;

  const struct {
    const char* what;
    // These are references, so the presets above must outlive the table.
    const PresetFile& preset;
    const char* reason;
  } cases[] = {
      {"another plug-in's", otherPlugin, "belongs to the plug-in with ID 'othr'"},
      {"too many values", tooMany, "3 parameter values but the plug-in has 2"},
      {"value out of range", loud, "parameter 0 is 4, outside 0 to 1"},
      {"chunk for a plug-in without chunks", chunk, "does not take chunks"},
      {"bank short of a program", bank, "1 programs but the plug-in has 2"},
      {"bank with a value out of range", loudInBank, "program 1: parameter 0 is -1"},
  };
  // The presets were captured at the default gain of 0.5. Moving the plug-in to 0.3 makes even a
  // partly applied preset visible in the checks after each case.
  plugin.setParameter(kGainIndex, 0.3f);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // EXPECT_THROW would not give access to the message, and the reason matters here: a preset
    // refused on other grounds must fail the test.
    try {
      applyPreset(plugin, c.preset);
      ADD_FAILURE() << "accepted";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(c.reason), std::string::npos) << error.what();
    }
    EXPECT_EQ(plugin.currentProgram(), 0);
    EXPECT_EQ(plugin.parameter(kGainIndex), 0.3f);
  }
  // This is the same preset that was refused in the loop; the option lifts the range check, and
  // the fixture keeps 4 without clamping it.
  applyPreset(plugin, loud, {true});
  EXPECT_EQ(plugin.parameter(kGainIndex), 4.0f) << "out-of-range values pass when allowed";
}

TEST_F(GainFixture, FindsParametersByNameThenLoosely) {
  EXPECT_EQ(plugin.findParameter("Gain"), 0);
  // Surrounding spaces do not prevent a match, but the beginning of a name, as in the next check,
  // is not enough.
  EXPECT_EQ(plugin.findParameter(" spare "), 1);
  EXPECT_EQ(plugin.findParameter("Gai"), std::nullopt);
}

}  // namespace
}  // namespace vst2host
