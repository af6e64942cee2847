// plughost with Keldarro's VST 3 bundle: what info shows, and that a render,
// a ramp and a saved state give exactly what the VST 2 binary gives for the
// same settings, its state files included; a bundle without this machine's
// binary is one clear line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "host_process.h"
#include "memory_audio.h"
#include "sound_files.h"

namespace vst2host {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

constexpr int kRate = 48000;
const std::string kPlughost = PLUGHOST_BINARY;
const std::string kVst2 = KELDARRO_PLUGIN_BINARY;
const std::string kBundle = KELDARRO_VST3_BUNDLE;

// Each test gets an empty folder with the same half-second stereo tone in it, and every program
// runs with that folder as its working directory.
class Vst3CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("plughost-vst3-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids are reused, so a folder left by an earlier run could still be there.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    testing::writeSound(path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2, kRate,
                        testing::sine(2, kRate / 2, kRate, 330.0, 0.6));
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }
  ProgramRun host(const std::vector<std::string>& arguments) {
    return testing::runProgram(kPlughost, arguments, folder_.string());
  }
  // A file that is missing gives an empty result and no error, so a caller that compares two files
  // should also check a size.
  std::vector<char> bytesOf(const std::string& name) {
    std::ifstream in(path(name), std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
  }
  // Output is written as doubles so that comparing samples does not hide a difference behind
  // rounding to a smaller format. The force option allows a name to be used again, as happens when
  // a test loops over precisions.
  std::vector<double> render(const std::string& plugin, const std::string& out, std::vector<std::string> extra) {
    std::vector<std::string> arguments = {"render", plugin, "in.wav", out, "--format", "wav:double", "--force"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    const ProgramRun run = host(arguments);
    // Does not stop the test; if the program wrote no file, readSound throws.
    EXPECT_EQ(run.status, 0) << run.err;
    return testing::readSound(path(out)).samples;
  }

  fs::path folder_;
};

TEST_F(Vst3CommandLine, InfoShowsTheBundle) {
  const ProgramRun run = host({"info", kBundle});
  ASSERT_EQ(run.status, 0) << run.err;
  // One output has to contain the format, the names, both precisions and a parameter's value;
  // where they stand is not checked.
  for (const char* expected : {"VST 3", "Keldarro", "Quillfen", "32 64 bits", "Cutoff", "Meltdwn", "0.100000"})
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " in\n" << run.out;
}

// Both precisions, with values set, a ramp that moves every block, and an
// odd block size: the same bits as the VST 2 binary (each process starts
// its C library's rand() afresh, so even the dither seeds agree).
TEST_F(Vst3CommandLine, RendersTheSameBitsAsTheVst2Binary) {
  for (const char* precision : {"32", "64"}) {
    // At 300 frames a block, the 24000 input frames make 80 blocks, so the ramp takes many steps.
    const std::vector<std::string> settings = {"--precision", precision, "--block", "300", "--set", "Cutoff=0.3",
                                               "--set", "Over=0.4", "--ramp", "Drive=0.1:0.4"};
    const std::vector<double> vst2 = render(kVst2, "vst2.wav", settings);
    const std::vector<double> vst3 = render(kBundle, "vst3.wav", settings);
    // Two empty results would be equal, so this has to come before the comparison.
    ASSERT_FALSE(vst3.empty());
    EXPECT_EQ(vst3, vst2) << precision << "-bit";
    // Without this, two renders that both ignored the settings would also be equal.
    EXPECT_NE(vst3, render(kBundle, "plain.wav", {"--precision", precision})) << "the settings take effect";
  }
}

// Each format saves the same settings, and then each loads the file that the other saved. All
// renders are compared with one made by setting the values directly.
TEST_F(Vst3CommandLine, StatesCrossBetweenTheFormats) {
  const std::vector<std::string> settings = {"--set", "Cutoff=0.2", "--set", "Drive=0.3", "--set", "Output=0.7"};
  std::vector<std::string> save3 = {"state", "save", kBundle, "vst3.state"};
  std::vector<std::string> save2 = {"state", "save", kVst2, "vst2.state"};
  save3.insert(save3.end(), settings.begin(), settings.end());
  save2.insert(save2.end(), settings.begin(), settings.end());
  ProgramRun run = host(save3);
  ASSERT_EQ(run.status, 0) << run.err;
  run = host(save2);
  ASSERT_EQ(run.status, 0) << run.err;
  // Fixes the size first, because two missing files would also compare equal.
  EXPECT_EQ(bytesOf("vst3.state").size(), 24u);
  EXPECT_EQ(bytesOf("vst3.state"), bytesOf("vst2.state"));
  // The reference: no state file is involved, so a state that loads but loses a value gives
  // different samples.
  const std::vector<double> bySet = render(kBundle, "by-set.wav", settings);
  EXPECT_EQ(render(kBundle, "vst3-with-vst2-state.wav", {"--state", "vst2.state"}), bySet);
  EXPECT_EQ(render(kVst2, "vst2-with-vst3-state.wav", {"--state", "vst3.state"}), bySet);
}

// The bundle has a Contents folder, but only for another platform. Counting exactly one newline
// rules out both an empty message and a longer dump.
TEST_F(Vst3CommandLine, ABundleWithoutThisMachinesBinaryIsOneClearLine) {
  fs::create_directories(path("Empty.vst3/Contents/x86-win"));
  const ProgramRun run = host({"info", path("Empty.vst3")});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("Empty.vst3"), std::string::npos) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  // A path that does not exist must end with the same status as an unusable bundle.
  EXPECT_EQ(host({"info", path("Absent.vst3")}).status, 1);
}

}  // namespace
}  // namespace vst2host
