// The host against plug-ins nobody here wrote, from Debian's packages
// (dragonfly-reverb-vst, lsp-plugins-vst; scripts/install-deps test installs
// them): their parameters are listed, files render through them, and their
// own state survives a preset file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "host_error.h"
#include "host_process.h"
#include "memory_audio.h"
#include "offline_render.h"
#include "plugin_info.h"
#include "plugin_instance.h"
#include "preset_transfer.h"
#include "sound_files.h"

namespace vst2host {
namespace {

namespace fs = std::filesystem;

const std::string kRoomReverb = "/usr/lib/lxvst/DragonflyRoomReverb-vst.so";
const std::string kDelayCompensator = "/usr/lib/vst/lsp-plugins/comp-delay-stereo.so";
constexpr int kRate = 48000;

// A missing package is a failure and not a skip, so a machine without it cannot appear to have
// passed these tests.
void requirePackage(const std::string& binary, const char* package) {
  ASSERT_TRUE(fs::exists(binary)) << binary << " is missing: install Debian's " << package
                                  << " (scripts/install-deps test)";
}

// The LSP plug-ins load their shared core themselves and unload it at
// effClose, dropping the only references to some of their allocations; the
// sanitizer build would report that as the host's leak.
testing::RunOptions lspRunOptions() {
  testing::RunOptions options;
  options.extraSanitizerOptions = "detect_leaks=0";
  return options;
}

// The bounds are sample indexes into the interleaved data, not frames, and all channels are
// measured together. The range must not be empty, since its length is the divisor.
double rms(const std::vector<double>& samples, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += samples[i] * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// One short click, then silence.
std::vector<double> click(std::size_t frames) {
  // Stereo, so two samples for each frame. The loop below writes 64 frames without checking, so
  // the caller must ask for at least that many.
  std::vector<double> samples(2 * frames, 0.0);
  for (std::size_t i = 0; i < 64; ++i) samples[2 * i] = samples[2 * i + 1] = 0.8;
  return samples;
}

TEST(RoomReverb, ListsItsParameters) {
  requirePackage(kRoomReverb, "dragonfly-reverb-vst");
  PluginInstance plugin(kRoomReverb);
  const PluginInfo info = describePlugin(plugin);
  EXPECT_EQ(info.effectName, "Dragonfly Room Reverb");
  EXPECT_EQ(info.numInputs, 2);
  EXPECT_EQ(info.numOutputs, 2);
  // The next line reads the first entry, so a short list has to stop the test here.
  ASSERT_GE(info.parameters.size(), 10u);
  EXPECT_EQ(info.parameters[0].name, "Dry Level");
  for (const ParameterInfo& p : info.parameters) {
    EXPECT_FALSE(p.name.empty()) << p.index;
    EXPECT_FALSE(p.display.empty()) << p.index;
    EXPECT_GE(p.value, 0.0f);
    EXPECT_LE(p.value, 1.0f);
  }
}

TEST(RoomReverb, LeavesATailAfterAClick) {
  requirePackage(kRoomReverb, "dragonfly-reverb-vst");
  PluginInstance plugin(kRoomReverb);
  // With the direct signal turned down, what is measured later is the reverb and not the click
  // itself.
  plugin.setParameter(*plugin.findParameter("Dry Level"), 0.0f);
  testing::MemorySource source(2, kRate, click(kRate / 10));
  testing::MemorySink sink;
  RenderOptions options;
  // Keeps rendering for one second after the input ends. The input is 4800 frames, so 52800 are
  // expected in the sink.
  options.tailFrames = kRate;
  renderOffline(plugin, source, sink, options);
  ASSERT_EQ(sink.frames(), static_cast<std::size_t>(kRate + kRate / 10));
  const auto& out = sink.samples();
  // Sample 19200 is frame 9600, or 0.2 seconds in. The input ended at 4800, so this window,
  // another 0.2 seconds long, holds only what the plug-in produced by itself.
  const std::size_t tailStart = 2 * static_cast<std::size_t>(kRate / 5);
  EXPECT_GT(rms(out, tailStart, tailStart + 2 * kRate / 5), 1e-4) << "the room still rings after the click";
}

TEST(RoomReverb, OwnVariableSizeStateSurvivesAPresetFile) {
  requirePackage(kRoomReverb, "dragonfly-reverb-vst");
  PluginInstance plugin(kRoomReverb);
  const int size = *plugin.findParameter("Size");
  plugin.setParameter(size, 0.75f);
  // Read back instead of assuming 0.75, since the plug-in may keep a slightly different value.
  const float stored = plugin.parameter(size);
  const PresetFile program = capturePreset(plugin, PresetScope::Program);
  EXPECT_EQ(program.form, PresetForm::ProgramChunk);
  EXPECT_EQ(program.chunk, plugin.chunk(ChunkScope::Program));

  PluginInstance fresh(kRoomReverb);
  // If a new instance already had the stored value, the last check would pass without any state
  // being transferred.
  ASSERT_NE(fresh.parameter(size), stored);
  // Goes through the encoded bytes, so the file format is tested along with capture and apply.
  applyPreset(fresh, decodePreset(encodePreset(program)));
  EXPECT_FLOAT_EQ(fresh.parameter(size), stored);
}

// The request for doubles must end in an error; falling back to 32 bits without a word would fail
// this test.
TEST(RoomReverb, HasNo64BitPathAndSaysSo) {
  requirePackage(kRoomReverb, "dragonfly-reverb-vst");
  PluginInstance plugin(kRoomReverb);
  testing::MemorySource source(2, kRate, click(100));
  testing::MemorySink sink;
  RenderOptions options;
  options.precision = SamplePrecision::Double;
  EXPECT_THROW(renderOffline(plugin, source, sink, options), HostError);
}

TEST(DelayCompensator, ListsItsParametersThroughTheCommandLine) {
  requirePackage(kDelayCompensator, "lsp-plugins-vst");
  // The process id keeps test processes that run at the same time out of each other's folder.
  const fs::path folder = fs::temp_directory_path() / ("vst2host-lsp-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const testing::ProgramRun run = testing::runProgram(VST2HOST_BINARY, {"info", "--json", kDelayCompensator},
                                                      folder.string(), lspRunOptions());
  // Cleared before the checks, so a failed assertion leaves no folder behind.
  fs::remove_all(folder);
  ASSERT_EQ(run.status, 0) << run.err;
  // The spacing after each colon is part of the match, so a change in the JSON layout fails here
  // as well.
  for (const char* expected : {"\"effectName\": \"Delay Compensator Stereo\"", "\"name\": \"g_out\"",
                               "\"label\": \"dB\"", "\"name\": \"dry\""}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected;
  }
}

TEST(DelayCompensator, OutputGainChangesTheLevelOfARenderedFile) {
  requirePackage(kDelayCompensator, "lsp-plugins-vst");
  const fs::path folder = fs::temp_directory_path() / ("vst2host-lsp-gain-" + std::to_string(getpid()));
  fs::remove_all(folder);
  fs::create_directories(folder);
  // One second of a 1000 Hz tone in float samples, a steady level that later measurements can be
  // compared with.
  testing::writeSound((folder / "in.wav").string(), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kRate,
                      testing::sine(2, kRate, kRate, 1000.0, 0.5));
  // Runs the program in the test folder, so the file names can be relative, and reads the result.
  // The status is checked with EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  auto render = [&](const std::string& out, std::vector<std::string> settings) {
    std::vector<std::string> arguments = {"render", kDelayCompensator, "in.wav", out};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    const testing::ProgramRun run = testing::runProgram(VST2HOST_BINARY, arguments, folder.string(), lspRunOptions());
    EXPECT_EQ(run.status, 0) << run.err;
    return testing::readSound((folder / out).string());
  };
  const testing::Sound in = testing::readSound((folder / "in.wav").string());
  const testing::Sound unity = render("unity.wav", {});
  const testing::Sound quieter = render("quieter.wav", {"--set", "g_out=0.3"});
  fs::remove_all(folder);
  // Only the second half is measured, which keeps the start of processing out of the level. Of
  // 96000 samples, that is 48000 onwards.
  const std::size_t half = in.samples.size() / 2;
  // The input's own level, about 0.35 for a sine of amplitude 0.5, so the checks below compare
  // ratios and not absolute levels.
  const double level = rms(in.samples, half, in.samples.size());
  EXPECT_NEAR(rms(unity.samples, half, unity.samples.size()) / level, 1.0, 0.01) << "0 dB passes the level";
  // Below 0.1 means more than 20 dB down. A plain factor of 0.3 would not pass, so the setting is
  // not a linear gain.
  EXPECT_LT(rms(quieter.samples, half, quieter.samples.size()) / level, 0.1) << "a lower output gain lowers it";
}

}  // namespace
}  // namespace vst2host
