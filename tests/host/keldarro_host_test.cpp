// The host against the built Keldarro binary: what it reports, that both
// processing paths run, and that its state travels through preset files
// byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>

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

constexpr double kRate = 44100.0;
// Parameter indices, in the order of the names checked in ReportsItsIdentityAndShape.
constexpr int kCutoff = 0, kDrive = 4, kOutput = 5;

class KeldarroBinary : public ::testing::Test {
 protected:
  // FAIL returns from SetUp as a fatal failure, and GoogleTest then skips the test body, so no
  // test dereferences the null `plugin`. That is also why the plug-in is held by pointer: it must
  // load after this check.
  void SetUp() override {
    if (!std::filesystem::exists(KELDARRO_PLUGIN_BINARY)) {
      FAIL() << KELDARRO_PLUGIN_BINARY << " has not been built";
    }
    plugin = std::make_unique<PluginInstance>(KELDARRO_PLUGIN_BINARY);
  }

  // Returns interleaved stereo, so 8192 frames become 16384 samples. The instance is a parameter
  // so that a test can compare two plug-ins fed with the same tone.
  std::vector<double> render(PluginInstance& instance, SamplePrecision precision, int block = 256) {
    MemorySource source(2, kRate, testing::sine(2, 8192, kRate, 220.0, 0.5));
    MemorySink sink;
    RenderOptions options;
    options.precision = precision;
    options.blockSize = block;
    renderOffline(instance, source, sink, options);
    return sink.samples();
  }

  std::unique_ptr<PluginInstance> plugin;
};

std::vector<float> chunkFloats(const std::vector<unsigned char>& chunk) {
  std::vector<float> values(chunk.size() / 4);
  // Copying avoids reading floats from a byte buffer that may not be aligned for them. The bytes
  // are taken in the machine's own order, and a remainder of fewer than four bytes is dropped.
  std::memcpy(values.data(), chunk.data(), values.size() * 4);
  return values;
}

// `from` and `to` count interleaved samples, not frames, and `to` is excluded. The range must not
// be empty, or the mean becomes 0 / 0.
double rms(const std::vector<double>& samples, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += samples[i] * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

TEST_F(KeldarroBinary, ReportsItsIdentityAndShape) {
  const PluginInfo info = describePlugin(*plugin);
  EXPECT_EQ(info.effectName, "Keldarro");
  EXPECT_EQ(info.vendor, "Quillfen");
  EXPECT_EQ(info.product, "Quillfen Keldarro");
  EXPECT_EQ(info.vendorVersion, 1000);
  EXPECT_EQ(fourCharText(info.uniqueId), "kldr");
  // The first character sits in the highest byte: 'k' is 0x6B and 'r' is 0x72.
  EXPECT_EQ(info.uniqueId, 0x6B6C6472);
  EXPECT_EQ(info.version, 1);
  EXPECT_EQ(info.vstVersion, 2400);
  EXPECT_EQ(categoryName(info.category), "Effect");
  EXPECT_EQ(info.numInputs, 2);
  EXPECT_EQ(info.numOutputs, 2);
  EXPECT_EQ(info.numPrograms, 0);
  EXPECT_EQ(flagNames(info.flags), (std::vector<std::string>{"effFlagsCanReplacing", "effFlagsProgramChunks",
                                                             "effFlagsCanDoubleReplacing"}));
  const char* names[] = {"Cutoff", "Over", "Under", "Meltdwn", "Drive", "Output"};
  const char* displays[] = {"0.500000", "0.000000", "1.000000", "0.000000", "0.100000", "1.000000"};
  ASSERT_EQ(info.parameters.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(info.parameters[i].name, names[i]);
    EXPECT_EQ(info.parameters[i].label, "");
    EXPECT_EQ(info.parameters[i].display, displays[i]);
  }
}

TEST_F(KeldarroBinary, ParametersAreSetAndReadBackAndShown) {
  plugin->setParameter(kCutoff, 0.25f);
  EXPECT_EQ(plugin->parameter(kCutoff), 0.25f);
  EXPECT_EQ(plugin->parameterDisplay(kCutoff), "0.250000");
  EXPECT_EQ(plugin->findParameter("drive"), kDrive);
}

TEST_F(KeldarroBinary, BothPrecisionsProduceTheSameSoundWithinDither) {
  // Each precision gets its own instance, so nothing left over from the first render can colour
  // the second.
  PluginInstance other(KELDARRO_PLUGIN_BINARY);
  const std::vector<double> single = render(*plugin, SamplePrecision::Single);
  const std::vector<double> twice = render(other, SamplePrecision::Double);
  ASSERT_EQ(single.size(), twice.size());
  ASSERT_EQ(single.size(), 2u * 8192u);
  double largest = 0.0;
  for (std::size_t i = 0; i < single.size(); ++i) {
    ASSERT_TRUE(std::isfinite(single[i]) && std::isfinite(twice[i])) << i;
    largest = std::max(largest, std::fabs(single[i] - twice[i]));
  }
  // Two silent outputs would also agree, so the level is checked too. Measuring from sample 4096,
  // which is frame 2048, leaves out the onset.
  EXPECT_GT(rms(twice, 4096, twice.size()), 0.05) << "the tone comes through";
  EXPECT_LT(largest, 1e-4) << "the two paths differ by more than dither";
}

TEST_F(KeldarroBinary, OutputParameterScalesTheLevel) {
  PluginInstance quiet(KELDARRO_PLUGIN_BINARY);
  quiet.setParameter(kOutput, 0.5f);
  const std::vector<double> full = render(*plugin, SamplePrecision::Double);
  const std::vector<double> half = render(quiet, SamplePrecision::Double);
  // Only the second half of each render is measured, from frame 4096 on. The bounds are wide
  // because the test asks for a clearly lower but still audible level, not for exactly half.
  const double ratio = rms(half, 8192, half.size()) / rms(full, 8192, full.size());
  EXPECT_LT(ratio, 0.9);
  EXPECT_GT(ratio, 0.1);
}

TEST_F(KeldarroBinary, RampOfOutputRaisesTheLevelAcrossTheFile) {
  MemorySource source(2, kRate, testing::sine(2, 44100, kRate, 220.0, 0.5));
  MemorySink sink;
  RenderOptions options;
  options.precision = SamplePrecision::Double;
  options.ramps = {{kOutput, 0.0f, 1.0f}};
  options.tailFrames = 1000;
  renderOffline(*plugin, source, sink, options);
  const auto& out = sink.samples();
  // The output has 44100 + 1000 frames, or 90200 samples, so a tenth is 9020. The early window
  // covers frames 4510 to 9020, where the ramp is at about 0.10 to 0.20, and the late one frames
  // 36080 to 40590, at about 0.82 to 0.92. The last tenth is left out because it contains the
  // silent tail.
  const std::size_t tenth = out.size() / 10;
  const double early = rms(out, tenth, 2 * tenth);
  const double late = rms(out, 8 * tenth, 9 * tenth);
  EXPECT_GT(late, 3.0 * early);
  EXPECT_EQ(plugin->parameter(kOutput), 1.0f);
}

TEST_F(KeldarroBinary, ChunkInAProgramPresetIsByteForByteTheEffGetChunkBlock) {
  plugin->setParameter(kCutoff, 0.3f);
  plugin->setParameter(kDrive, 0.25f);
  const std::vector<unsigned char> own = plugin->chunk(ChunkScope::Program);
  const PresetFile program = capturePreset(*plugin, PresetScope::Program);
  EXPECT_EQ(program.form, PresetForm::ProgramChunk);
  EXPECT_EQ(program.fxId, plugin->uniqueId());
  // For a program chunk this count is the number of parameters; the bank test below expects 0, the
  // number of programs the plug-in reports.
  EXPECT_EQ(program.count, 6);
  EXPECT_EQ(program.chunk, own);
  EXPECT_EQ(decodePreset(encodePreset(program)).chunk, own);
  // Six floats of four bytes each, one per parameter. The size is asserted before chunkFloats is
  // indexed, since a shorter block would put kDrive past the end.
  ASSERT_EQ(own.size(), 24u);
  EXPECT_EQ(chunkFloats(own)[kCutoff], 0.3f);
  EXPECT_EQ(chunkFloats(own)[kDrive], 0.25f);

  // The new instance starts at a cutoff of 0.5 and a drive of 0.1, so the values read back below
  // must come from the chunk.
  PluginInstance fresh(KELDARRO_PLUGIN_BINARY);
  applyPreset(fresh, decodePreset(encodePreset(program)));
  EXPECT_EQ(fresh.parameter(kCutoff), 0.3f);
  EXPECT_EQ(fresh.parameter(kDrive), 0.25f);
  EXPECT_EQ(fresh.chunk(ChunkScope::Program), own);
}

TEST_F(KeldarroBinary, ChunkInABankPresetIsByteForByteTheEffGetChunkBlock) {
  plugin->setParameter(kOutput, 0.75f);
  const PresetFile bank = capturePreset(*plugin, PresetScope::Bank);
  EXPECT_EQ(bank.form, PresetForm::BankChunk);
  EXPECT_EQ(bank.count, 0);
  EXPECT_EQ(bank.chunk, plugin->chunk(ChunkScope::Bank));
  PluginInstance fresh(KELDARRO_PLUGIN_BINARY);
  applyPreset(fresh, decodePreset(encodePreset(bank)));
  EXPECT_EQ(fresh.parameter(kOutput), 0.75f);
}

TEST_F(KeldarroBinary, PresetOfAnotherPluginIsRefusedAndChangesNothing) {
  PresetFile program = capturePreset(*plugin, PresetScope::Program);
  program.fxId = fourCharCode('d', 'f', 'r', '2');
  // Zero bytes read as 0.0 floats, so if the chunk were applied despite the wrong ID, the cutoff
  // would drop from its default of 0.5 to 0.
  std::fill(program.chunk.begin(), program.chunk.end(), 0);
  EXPECT_THROW(applyPreset(*plugin, program), HostError);
  EXPECT_EQ(plugin->parameter(kCutoff), 0.5f);
}

}  // namespace
}  // namespace vst2host
