// Our command-line host on LV2 plug-ins, each run a fresh process: info
// lists Keldarro's ports by symbol, and a render of the LV2 build equals the
// render of the VST 2 build bit for bit (both first instances draw the same
// seeds), with values set by symbol, ramps, any block size and a tail;
// a plug-in from Debian renders too, and what cannot be done is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "port_layout.h"
#include "tool_folder.h"

namespace keldarro::lv2 {
namespace {

using testing::differingSamples;
using testing::kBundle;
using testing::kHost;
using testing::kToolRate;
using testing::kVst2Binary;
using vst2host::testing::ProgramRun;

// Gives each test a stereo 32-bit float in.wav, written after the base class has done its own
// set-up.
class Lv2CommandLine : public testing::ToolFolder {
 protected:
  void SetUp() override {
    ToolFolder::SetUp();
    vst2host::testing::writeSound(path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kToolRate,
                                  testing::stereoTestSignal(kToolRate / 2));
  }
  ProgramRun host(const std::vector<std::string>& arguments) { return run(kHost, arguments); }
};

TEST_F(Lv2CommandLine, InfoListsThePortsBySymbolWhetherNamedByUriOrBundle) {
  for (const std::string& location : {std::string(kPluginUri), kBundle}) {
    const ProgramRun info = host({"info", "--json", location});
    ASSERT_EQ(info.status, 0) << info.err;
    EXPECT_NE(info.out.find("\"format\": \"LV2\""), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\"name\": \"Keldarro\""), std::string::npos) << info.out;
    // Walks the plug-in's own table, so a parameter added there is expected in the listing without
    // a change here.
    for (const ParameterEntry& parameter : kParameterTable) {
      EXPECT_NE(info.out.find("\"key\": \"" + std::string(parameter.symbol) + "\""), std::string::npos)
          << parameter.symbol;
    }
  }
}

TEST_F(Lv2CommandLine, RendersAsTheVst2BuildBitForBit) {
  // The same settings spelled for each build: LV2 takes a parameter by its symbol, VST 2 by its
  // name, so meltdown on one side is Meltdwn on the other.
  struct Case {
    std::vector<std::string> lv2;
    std::vector<std::string> vst2;
  };
  // Besides the defaults, the cases cover fixed values, ramps in both directions, and blocks from
  // a single frame to 4096, since the cutting into blocks must be the same on both sides for the
  // samples to match.
  const std::vector<Case> cases = {
      {{}, {}},
      {{"--set", "cutoff=0.3", "--set", "meltdown=0.5"}, {"--set", "Cutoff=0.3", "--set", "Meltdwn=0.5"}},
      {{"--ramp", "cutoff=0.05:0.95", "--set", "drive=0.4", "--block", "100"},
       {"--ramp", "Cutoff=0.05:0.95", "--set", "Drive=0.4", "--block", "100"}},
      {{"--set", "over=0.9", "--block", "1", "--tail", "0.05"}, {"--set", "Over=0.9", "--block", "1", "--tail", "0.05"}},
      {{"--ramp", "output=1:0", "--block", "4096"}, {"--ramp", "Output=1:0", "--block", "4096"}},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    std::vector<std::string> lv2 = {"render", "-q", "-f", kPluginUri, "in.wav", "lv2.wav"};
    // The LV2 side renders in 32-bit samples only, so the VST 2 side is held to the same
    // precision; a bitwise comparison needs both to calculate alike.
    std::vector<std::string> vst2 = {"render", "-q", "-f", kVst2Binary, "in.wav", "vst2.wav", "--precision", "32"};
    lv2.insert(lv2.end(), cases[n].lv2.begin(), cases[n].lv2.end());
    vst2.insert(vst2.end(), cases[n].vst2.begin(), cases[n].vst2.end());
    const ProgramRun fromLv2 = host(lv2), fromVst2 = host(vst2);
    // These must stop the test: the output names are the same for every case, so after a failed
    // run the comparison could read files left by the case before.
    ASSERT_EQ(fromLv2.status, 0) << fromLv2.err;
    ASSERT_EQ(fromVst2.status, 0) << fromVst2.err;
    EXPECT_EQ(differingSamples(path("lv2.wav"), path("vst2.wav")), 0u) << "case " << n;
  }
}

// swh's mono amplifier at -6.02 dB: half the level.
TEST_F(Lv2CommandLine, RendersThroughAPluginFromDebianBySymbol) {
  // Half of a stereo signal's samples, written as a single channel. How it sounds does not matter,
  // because the output is compared with this input sample by sample.
  std::vector<double> mono = testing::stereoTestSignal(kToolRate / 4);
  mono.resize(mono.size() / 2);
  vst2host::testing::writeSound(path("mono.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 1, kToolRate, mono);
  const ProgramRun amp =
      host({"render", "-q", "http://plugin.org.uk/swh-plugins/amp", "mono.wav", "amp.wav", "--set", "gain=-6.0206"});
  ASSERT_EQ(amp.status, 0) << amp.err;
  const auto in = vst2host::testing::readSound(path("mono.wav"));
  const auto out = vst2host::testing::readSound(path("amp.wav"));
  ASSERT_EQ(out.info.channels, 1);
  // The loop below indexes both files with one counter, so a difference in length has to end the
  // test first.
  ASSERT_EQ(out.samples.size(), in.samples.size());
  // The gain is 10^(-6.0206 / 20), which is 0.5 to within rounding; the tolerance covers that and
  // the float samples.
  for (std::size_t i = 0; i < out.samples.size(); ++i) ASSERT_NEAR(out.samples[i], 0.5 * in.samples[i], 1e-5) << i;
}

TEST_F(Lv2CommandLine, RefusesWhatItCannotDoWithOneLine) {
  // Keldarro runs at 1000 Hz and above.
  vst2host::testing::writeSound(path("low.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, 800,
                                std::vector<double>(200, 0.1));
  // Each case pairs a command with a fragment its error must contain, so the refusal has to be for
  // the expected reason: an unsupported precision, an unknown parameter, a rate the plug-in
  // rejects, an unknown URI.
  const struct {
    std::vector<std::string> arguments;
    std::string says;
  } cases[] = {
      {{"render", "-q", kPluginUri, "in.wav", "out.wav", "--precision", "64"}, "64-bit"},
      {{"render", "-q", kPluginUri, "in.wav", "out.wav", "--set", "nothing=1"}, "nothing"},
      {{"render", "-q", kPluginUri, "low.wav", "out.wav"}, "refused to start at 800 Hz"},
      {{"info", "urn:quillfen:nothing"}, "no LV2 plug-in has this URI"},
  };
  for (const auto& c : cases) {
    const ProgramRun refused = host(c.arguments);
    EXPECT_NE(refused.status, 0) << c.says;
    EXPECT_NE(refused.err.find(c.says), std::string::npos) << refused.err;
    // Exactly one newline means the message is a single finished line, with nothing printed before
    // or after it.
    EXPECT_EQ(std::count(refused.err.begin(), refused.err.end(), '\n'), 1) << refused.err;
    // A refused render must leave no output behind. The cases share one folder, so a file left by
    // one would fail the later ones as well.
    EXPECT_FALSE(std::filesystem::exists(path("out.wav"))) << c.says;
  }
}

}  // namespace
}  // namespace keldarro::lv2
