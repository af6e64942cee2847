// plughost (also started as vst2host) as a user runs it: what each command prints and writes, and for
// every kind of bad input one clear line on standard error, a non-zero exit
// status and no output file, finished or not. Damage it can render around
// gets one warning line instead; a signal that stops a render, the same line
// and death by that signal.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>

#include "host_process.h"
#include "memory_audio.h"
#include "sound_files.h"

namespace vst2host {
namespace {

namespace fs = std::filesystem;
using testing::ProgramRun;

// Runs the built host programs as child processes against one real plug-in and several small
// fixture plug-ins, and judges each run by its exit status, its captured output and the files it
// leaves. Each test gets its own scratch folder with two known sounds; host() runs the program
// inside that folder, so bare names in the arguments resolve there, while path() gives the same
// file's full name for the test's own reading and writing. Rendered sound is read back as samples
// and checked for energy or for exact equality. Tests that stop a render wait for its .tmp file to
// appear before they send the signal.
constexpr int kRate = 44100;
const std::string kHost = VST2HOST_BINARY;
const std::string kPlughost = PLUGHOST_BINARY;
const std::string kKeldarro = KELDARRO_PLUGIN_BINARY;

// Looks at the names directly inside the folder and does not descend, so a temporary file in a
// subfolder needs a call of its own. The length test keeps substr in range and also means that a
// file called just ".tmp" does not count. The folder must exist, because directory_iterator throws
// otherwise.
bool holdsTemporary(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") return true;
  }
  return false;
}

// Reads until the default-constructed iterator, which marks the end of the stream. A file that
// cannot be opened gives an empty vector rather than an error.
std::vector<char> bytesOf(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// Positions count interleaved samples, not frames: in a stereo file, frame n starts at index 2n.
// The range must not be empty, since 0/0 gives NaN, and a NaN makes the EXPECT_GT checks that use
// it fail.
double rms(const std::vector<double>& samples, std::size_t from, std::size_t to) {
  double sum = 0.0;
  for (std::size_t i = from; i < to; ++i) sum += samples[i] * samples[i];
  return std::sqrt(sum / static_cast<double>(to - from));
}

// Fixture for all the tests here. GoogleTest builds a new object for each test, so nothing written
// in one test's folder is seen by another.
class CommandLine : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process ID keeps test programs running at the same time apart, and the test name does so
    // for tests within one process.
    folder_ = fs::temp_directory_path() /
              ("vst2host-cli-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A crashed earlier run with the same process ID could have left files, and a stale out.wav
    // would make an unforced render refuse to start.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // One second of stereo, so 44100 frames or 88200 samples; the frame counts expected below
    // derive from it.
    testing::writeSound(path("in.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate,
                        testing::sine(2, kRate, kRate, 440.0, 0.5));
    // Half a second in one channel, so 22050 frames. It differs from in.wav in container, channel
    // count and length.
    testing::writeSound(path("mono.flac"), SF_FORMAT_FLAC | SF_FORMAT_PCM_16, 1, kRate,
                        testing::sine(1, kRate / 2, kRate, 440.0, 0.5));
  }
  void TearDown() override { fs::remove_all(folder_); }

  std::string path(const std::string& name) const { return (folder_ / name).string(); }

  // The folder is passed as the place to run in. Tests that need a signal, a time limit or the
  // other program name call runProgram directly.
  ProgramRun host(const std::vector<std::string>& arguments) {
    return testing::runProgram(kHost, arguments, folder_.string());
  }

  // Returns names only, subfolders included but not their contents. As a set it compares equal
  // whatever order the directory is listed in, but it cannot tell whether a file's content or type
  // has changed.
  std::set<std::string> files() const {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder_)) names.insert(entry.path().filename().string());
    return names;
  }

  // The stream is a temporary, so it is flushed and closed at the end of the statement and a
  // program started next sees the whole text.
  void writeText(const std::string& name, const std::string& text) { std::ofstream(path(name)) << text; }

  void writeBytes(const std::string& name, const std::vector<char>& bytes) {
    std::ofstream(path(name), std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }

  // A render long enough at one frame per block to be caught mid-way.
  void writeLongInput() {
    // 120 seconds make 5,292,000 frames, and so as many plug-in calls at --block 1.
    testing::writeSound(path("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate,
                        testing::sine(2, 120 * kRate, kRate, 440.0, 0.5));
  }

  fs::path folder_;
};

TEST_F(CommandLine, InfoShowsWhatAHostSees) {
  const ProgramRun run = host({"info", kKeldarro});
  ASSERT_EQ(run.status, 0) << run.err;
  // Each text is searched for on its own, so the spacing within a line is fixed but the order of
  // the lines is not. The unique ID is the four characters read as a big-endian number: 'kldr' is
  // 0x6b6c6472, which is 1802265714.
  for (const char* expected : {"effect name      Keldarro", "vendor           Quillfen",
                               "product          Quillfen Keldarro", "vendor version   1000",
                               "unique ID        'kldr' (1802265714)", "VST version      2400",
                               "category         Effect (1)", "inputs           2", "outputs          2",
                               "flags            effFlagsCanReplacing effFlagsProgramChunks effFlagsCanDoubleReplacing",
                               "programs         0", "parameters       6", "4  Drive    0.100000", "0.100000\n"}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " not in\n" << run.out;
  }
  EXPECT_EQ(run.err, "");
}

TEST_F(CommandLine, InfoAsJson) {
  const ProgramRun run = host({"info", "--json", kKeldarro});
  ASSERT_EQ(run.status, 0) << run.err;
  // The final 0.1 followed directly by a newline pins two things: the value is its object's last
  // member, with no comma after it, and it is printed in short form rather than as the longer
  // decimal a 32-bit 0.1 becomes when widened.
  for (const char* expected : {"\"effectName\": \"Keldarro\"", "\"text\": \"kldr\"", "\"value\": 1802265714",
                               "\"vstVersion\": 2400", "\"name\": \"Effect\"", "\"effFlagsProgramChunks\"",
                               "\"name\": \"Meltdwn\"", "\"display\": \"0.100000\"", "\"value\": 0.1\n"}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " not in\n" << run.out;
  }
  // First and last characters show that nothing is printed around the JSON object, such as a
  // banner that would stop a parser.
  EXPECT_EQ(run.out.front(), '{');
  EXPECT_EQ(run.out.substr(run.out.size() - 2), "}\n");
}

TEST_F(CommandLine, RenderKeepsTheInputsFormatRateAndLength) {
  // One parameter is given by name and one by index. Indices count from 0 in the order Cutoff,
  // Over, Under, Meltdwn, Drive, Output, so 5 is Output.
  const ProgramRun run = host({"render", kKeldarro, "in.wav", "out.wav", "--set", "Cutoff=0.3", "--set", "5=0.5"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const testing::Sound out = testing::readSound(path("out.wav"));
  EXPECT_EQ(out.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16);
  EXPECT_EQ(out.info.samplerate, kRate);
  EXPECT_EQ(out.info.channels, 2);
  EXPECT_EQ(out.info.frames, kRate);
  // Measures the second half only, away from the start of the sound. The input sine has an RMS of
  // about 0.35, so 0.01 merely rules out silence and does not pin the plug-in's level.
  EXPECT_GT(rms(out.samples, out.samples.size() / 2, out.samples.size()), 0.01);
  // The exact set also proves that the render's temporary file is gone.
  EXPECT_EQ(files(), (std::set<std::string>{"in.wav", "mono.flac", "out.wav"}));
}

TEST_F(CommandLine, RenderInBothPrecisionsWithAnotherFormatTailAndBlockSize) {
  for (const char* precision : {"32", "64"}) {
    SCOPED_TRACE(precision);
    // Each precision writes a file of its own, because a second render to the same name would be
    // refused without --force.
    const std::string out = std::string("out") + precision + ".flac";
    // A block of 333 divides neither the 22050 input frames nor the 33075 output frames, so a
    // short last block has to be handled as well.
    const ProgramRun run = host({"render", kKeldarro, "mono.flac", out, "--precision", precision, "--block", "333",
                                 "--tail", "0.25", "--format", "flac:pcm24"});
    ASSERT_EQ(run.status, 0) << run.err;
    const testing::Sound sound = testing::readSound(path(out));
    EXPECT_EQ(sound.info.format, SF_FORMAT_FLAC | SF_FORMAT_PCM_24);
    EXPECT_EQ(sound.info.channels, 2) << "mono feeds both inputs; both outputs are written";
    // The quarter-second tail adds 11025 frames to the 22050 of the input, 33075 in all.
    EXPECT_EQ(sound.info.frames, kRate / 2 + kRate / 4);
    // The window runs from a quarter to half of the output, about frames 8268 to 16537. That lies
    // before frame 22050, where the input ends and the tail begins.
    EXPECT_GT(rms(sound.samples, sound.samples.size() / 4, sound.samples.size() / 2), 0.01);
  }
}

TEST_F(CommandLine, RampMovesAParameterAcrossTheFile) {
  const ProgramRun run = host({"render", kKeldarro, "in.wav", "out.wav", "--ramp", "Output=0:1", "--format", "float"});
  ASSERT_EQ(run.status, 0) << run.err;
  const testing::Sound out = testing::readSound(path("out.wav"));
  // --format named only the sample encoding here; the container is still WAV.
  EXPECT_EQ(out.info.format, SF_FORMAT_WAV | SF_FORMAT_FLOAT);
  const std::size_t tenth = out.samples.size() / 10;
  // Compares the ninth tenth with the second. A straight ramp from 0 to 1 stands near 0.85 and
  // 0.15 in the middle of those windows, so a factor of 3 leaves room for how the plug-in maps the
  // value to loudness.
  EXPECT_GT(rms(out.samples, 8 * tenth, 9 * tenth), 3.0 * rms(out.samples, tenth, 2 * tenth));
}

TEST_F(CommandLine, SavedPresetRendersExactlyAsTheSameSettings) {
  // The same two settings are stored once as a program and once as a bank, so that both loading
  // paths can be held against --set.
  ASSERT_EQ(host({"preset", "save", kKeldarro, "dark.fxp", "--set", "Cutoff=0.2", "--set", "Drive=0.3"}).status, 0);
  ASSERT_EQ(host({"preset", "save", kKeldarro, "dark.fxb", "--set", "Cutoff=0.2", "--set", "Drive=0.3"}).status, 0);
  // 64-bit processing written as doubles keeps small differences that rounding to 16 bits could
  // hide.
  const std::vector<std::string> common = {"--precision", "64", "--format", "wav:double"};
  auto render = [&](const std::string& out, std::vector<std::string> settings) {
    std::vector<std::string> arguments = {"render", kKeldarro, "in.wav", out};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    arguments.insert(arguments.end(), common.begin(), common.end());
    const ProgramRun run = host(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
  };
  render("by-set.wav", {"--set", "Cutoff=0.2", "--set", "Drive=0.3"});
  render("by-program.wav", {"--preset", "dark.fxp"});
  render("by-bank.wav", {"--preset", "dark.fxb"});
  render("default.wav", {});
  // Samples, not file bytes: the float formats' peak chunk carries the time of writing.
  auto samplesOf = [&](const std::string& name) { return testing::readSound(path(name)).samples; };
  EXPECT_EQ(samplesOf("by-set.wav"), samplesOf("by-program.wav"));
  EXPECT_EQ(samplesOf("by-set.wav"), samplesOf("by-bank.wav"));
  // The control: if the settings had no audible effect, the equalities above would hold even when
  // no preset was loaded.
  EXPECT_NE(samplesOf("by-set.wav"), samplesOf("default.wav"));
}

TEST_F(CommandLine, SavedStateRendersExactlyAsTheSameSettings) {
  ProgramRun run = host({"state", "save", kKeldarro, "dark.state", "--set", "Cutoff=0.2", "--set", "Drive=0.3"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Six parameters of four bytes each make the 24.
  EXPECT_EQ(bytesOf(path("dark.state")).size(), 24u) << "the plug-in's own chunk, with nothing added";
  // The status is checked with EXPECT because GoogleTest's ASSERT macros only work in functions
  // that return void, and this lambda returns the samples. After a failed render the reading that
  // follows is therefore still attempted.
  auto render = [&](const std::string& out, std::vector<std::string> settings) {
    std::vector<std::string> arguments = {"render", kKeldarro, "in.wav", out, "--precision", "64", "--format",
                                          "wav:double"};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    const ProgramRun rendered = host(arguments);
    EXPECT_EQ(rendered.status, 0) << rendered.err;
    return testing::readSound(path(out)).samples;
  };
  const std::vector<double> bySet = render("by-set.wav", {"--set", "Cutoff=0.2", "--set", "Drive=0.3"});
  EXPECT_EQ(render("by-state.wav", {"--state", "dark.state"}), bySet);
  // Setting Cutoff to the value it already has must leave Drive at the 0.3 the state brought. If
  // --set were applied before the state, or started again from the defaults, one of these
  // comparisons could not be trusted to hold for other values.
  EXPECT_EQ(render("state-then-set.wav", {"--state", "dark.state", "--set", "Cutoff=0.2"}), bySet);
  EXPECT_NE(render("default.wav", {}), bySet);
}

TEST_F(CommandLine, PlughostIsTheSameProgramUnderItsNewName) {
  ProgramRun run = testing::runProgram(kPlughost, {"info", "--json", kKeldarro}, folder_.string());
  ASSERT_EQ(run.status, 0) << run.err;
  // Output must match to the byte, so the name a program is started under may not show in it.
  EXPECT_EQ(run.out, host({"info", "--json", kKeldarro}).out);
  ASSERT_EQ(testing::runProgram(kPlughost, {"render", kKeldarro, "in.wav", "out.wav"}, folder_.string()).status, 0);
  // The same command a second time meets the file the first one wrote. The refusal is what shows
  // that messages start with the name the program runs under.
  run = testing::runProgram(kPlughost, {"render", kKeldarro, "in.wav", "out.wav"}, folder_.string());
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "plughost: out.wav: already exists (--force replaces it)\n");
}

TEST_F(CommandLine, ClapPluginThroughInfoRenderAndState) {
  const std::string clap = FIXTURE_CLAP_GAIN;
  ProgramRun run = host({"info", clap});
  ASSERT_EQ(run.status, 0) << run.err;
  // The number at the start of a parameter row is the plug-in's own key, 7 or 42, not a position
  // in the list.
  for (const char* expected : {"format           CLAP", "name             CLAP Gain Fixture", "inputs           2",
                               "samples          32 64 bits", "parameters       2",
                               "key  name   display  unit  value  default  range\n",
                               "7    Gain   0.50 x         0.5    0.5      0 to 2\n", "42   Spare  0.000"}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " not in\n" << run.out;
  }
  run = host({"info", "--json", clap});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const char* expected :
       {"\"format\": \"CLAP\"", "\"key\": \"42\"", "\"maximum\": 2", "\"display\": \"0.50 x\""}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " not in\n" << run.out;
  }

  auto render = [&](const std::string& out, std::vector<std::string> settings) {
    std::vector<std::string> arguments = {"render", clap, "in.wav", out, "--format", "float"};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    const ProgramRun rendered = host(arguments);
    EXPECT_EQ(rendered.status, 0) << rendered.err;
    return testing::readSound(path(out)).samples;
  };
  const std::vector<double> in = testing::readSound(path("in.wav")).samples;
  const std::vector<double> quarter = render("by-name.wav", {"--set", "Gain=0.25"});
  ASSERT_EQ(quarter.size(), in.size());
  // Exact equality is fair here: a 16-bit sample times 0.25 needs no more bits than a 32-bit float
  // holds, so neither the processing nor the float file has to round.
  for (std::size_t i = 0; i < in.size(); ++i) ASSERT_EQ(quarter[i], in[i] * 0.25) << i;
  // The key works in place of the name. With only two parameters, a 7 taken as an index would be
  // out of range.
  EXPECT_EQ(render("by-key.wav", {"--set", "7=0.25"}), quarter);

  ASSERT_EQ(host({"state", "save", clap, "loud.state", "--set", "Gain=1.5"}).status, 0);
  EXPECT_EQ(bytesOf(path("loud.state")).size(), 16u);
  // Loading the saved state has to give the same samples as setting the gain directly.
  EXPECT_EQ(render("by-state.wav", {"--state", "loud.state"}), render("by-set.wav", {"--set", "Gain=1.5"}));
}

#ifdef KELDARRO_CLAP_BINARY
// One plug-in, two formats, one scenario: the same bits, in both sample
// sizes. Each render is a fresh process, whose first instance draws the
// same dither seeds whatever its format.
TEST_F(CommandLine, KeldarroRendersTheSameBitsAsVst2AndAsClap) {
  for (const char* precision : {"64", "32"}) {
    SCOPED_TRACE(precision);
    // Fixed settings, two ramps, an odd block size and a tail go through both formats in one
    // command, so a difference in how parameter changes are timed within a block would show in the
    // samples.
    auto render = [&](const std::string& plugin, const std::string& out) {
      const ProgramRun run = host({"render", plugin, "in.wav", out, "--precision", precision, "--block", "300",
                                   "--set", "Cutoff=0.3", "--set", "Meltdwn=0.2", "--ramp", "Drive=0.1:0.7",
                                   "--ramp", "Under=1:0.4", "--tail", "0.05", "--format", "wav:double"});
      EXPECT_EQ(run.status, 0) << run.err;
      return testing::readSound(path(out)).samples;
    };
    const std::vector<double> vst2 = render(kKeldarro, std::string("vst2-") + precision + ".wav");
    const std::vector<double> clap = render(KELDARRO_CLAP_BINARY, std::string("clap-") + precision + ".wav");
    ASSERT_EQ(vst2.size(), clap.size());
    std::size_t differing = 0;
    // Counting the differences keeps a failure message to one number instead of two long vectors.
    for (std::size_t i = 0; i < vst2.size(); ++i) differing += vst2[i] != clap[i] ? 1 : 0;
    EXPECT_EQ(differing, 0u) << "samples differ between the formats";
    // Two silent renders would also be equal, so the sound itself is checked too.
    EXPECT_GT(rms(vst2, vst2.size() / 2, vst2.size()), 0.01);
  }
}

// Both builds keep the same 24 bytes, so a state saved through one loads
// into the other.
TEST_F(CommandLine, AKeldarroStateSavedThroughOneFormatLoadsInTheOther) {
  const std::vector<std::string> settings = {"--set", "Cutoff=0.2", "--set", "Drive=0.4", "--set", "Over=0.3"};
  // Returns the raw bytes of the saved file, so the two formats are compared as stored, before
  // either one is loaded.
  auto save = [&](const std::string& plugin, const std::string& out) {
    std::vector<std::string> arguments = {"state", "save", plugin, out};
    arguments.insert(arguments.end(), settings.begin(), settings.end());
    const ProgramRun run = host(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return bytesOf(path(out));
  };
  EXPECT_EQ(save(kKeldarro, "vst2.state"), save(KELDARRO_CLAP_BINARY, "clap.state"));
  // The last argument takes any options, so the same lambda makes the reference from --set and the
  // two renders from --state.
  auto render = [&](const std::string& plugin, const std::string& out, std::vector<std::string> state) {
    std::vector<std::string> arguments = {"render", plugin, "in.wav", out, "--precision", "64", "--format",
                                          "wav:double"};
    arguments.insert(arguments.end(), state.begin(), state.end());
    const ProgramRun run = host(arguments);
    EXPECT_EQ(run.status, 0) << run.err;
    return testing::readSound(path(out)).samples;
  };
  // One reference is enough for both directions: each state is loaded into the format that did not
  // write it.
  const std::vector<double> bySet = render(kKeldarro, "by-set.wav", settings);
  EXPECT_EQ(render(KELDARRO_CLAP_BINARY, "clap-from-vst2.wav", {"--state", "vst2.state"}), bySet);
  EXPECT_EQ(render(kKeldarro, "vst2-from-clap.wav", {"--state", "clap.state"}), bySet);
}
#endif

TEST_F(CommandLine, PresetShowReadsEveryFieldBack) {
  ASSERT_EQ(host({"preset", "save", kKeldarro, "p.fxp", "--set", "Drive=0.5", "--name", "Crunch"}).status, 0);
  ProgramRun run = host({"preset", "show", "p.fxp"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The dump line at offset 0x10 holds parameters 4 and 5 as little-endian floats: 00 00 00 3f is
  // 0.5, the Drive just set, and 00 00 80 3f is 1.0, the untouched Output.
  for (const char* expected : {"program, opaque chunk ('FPCh')", "plug-in ID       'kldr' (1802265714)",
                               "plug-in version  1", "parameters       6", "program name     Crunch",
                               "chunk            24 bytes", "0010  00 00 00 3f 00 00 80 3f"}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " not in\n" << run.out;
  }
  // The chunk is opaque to the host, so parameter names and values can be listed only when the
  // plug-in is at hand to load it.
  run = host({"preset", "show", "p.fxp", "--plugin", kKeldarro});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("4  Drive        0.500000"), std::string::npos) << run.out;

  // This plug-in keeps no state of its own, so its bank is written as parameter lists and needs no
  // chunk.
  ASSERT_EQ(host({"preset", "save", FIXTURE_GAIN_PLUGIN, "gain.fxb", "--set", "Gain=0.25"}).status, 0);
  run = host({"preset", "show", "gain.fxb", "--plugin", FIXTURE_GAIN_PLUGIN});
  ASSERT_EQ(run.status, 0) << run.err;
  // --set changed the current program only: program 0 holds 0.25 while the other still has 0.5.
  // The index counts from 0, while the names the plug-in gives start at "Program 1".
  for (const char* expected : {"bank, parameter lists ('FxBk')", "programs         2", "current program  0",
                               "program 0: Program 1", "  0  0.250000  Gain", "program 1: Program 2",
                               "  0  0.500000  Gain"}) {
    EXPECT_NE(run.out.find(expected), std::string::npos) << expected << " not in\n" << run.out;
  }
}

TEST_F(CommandLine, ClippingInAnIntegerFormatIsReportedAndFloatIsLeftAlone) {
  ProgramRun run = host({"render", kKeldarro, "in.wav", "hot.wav", "--set", "Drive=1"});
  ASSERT_EQ(run.status, 0) << run.err;
  // Clipping is a warning, so the status above is still 0 and the file is written.
  EXPECT_NE(run.err.find("warning: hot.wav:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("beyond full scale were clipped"), std::string::npos) << run.err;
  run = host({"render", kKeldarro, "in.wav", "hot.caf", "--set", "Drive=1", "--format", "caf:float"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The same loud signal fits in a float file without clipping, so the warning must not appear.
  EXPECT_EQ(run.err, "");
}

TEST_F(CommandLine, ReplacesAnOutputOnlyWhenForced) {
  writeText("out.wav", "keep me");
  ProgramRun run = host({"render", kKeldarro, "in.wav", "out.wav"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vst2host: out.wav: already exists (--force replaces it)\n");
  // The refused run must leave the old bytes as they were, not truncate the file before it
  // notices.
  EXPECT_EQ(bytesOf(path("out.wav")), std::vector<char>({'k', 'e', 'e', 'p', ' ', 'm', 'e'}));
  run = host({"render", kKeldarro, "in.wav", "out.wav", "--force"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(testing::readSound(path("out.wav")).info.frames, kRate);
  EXPECT_EQ(files(), (std::set<std::string>{"in.wav", "mono.flac", "out.wav"}));
}

TEST_F(CommandLine, AForcedOutputThroughALinkReplacesTheFileItLeadsToAndKeepsTheLink) {
  fs::create_directories(folder_ / "store");
  writeText("store/kept.wav", "old take");
  // The target is relative, so it is resolved from the folder the link is in.
  fs::create_symlink("store/kept.wav", folder_ / "out.wav");
  ProgramRun run = host({"render", kKeldarro, "in.wav", "out.wav"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "vst2host: out.wav: already exists (--force replaces it)\n");

  run = host({"render", kKeldarro, "in.wav", "out.wav", "--force"});
  ASSERT_EQ(run.status, 0) << run.err;
  // A plain rename onto out.wav would put a regular file where the link was and leave
  // store/kept.wav with the old text.
  EXPECT_TRUE(fs::is_symlink(folder_ / "out.wav"));
  EXPECT_EQ(testing::readSound(path("store/kept.wav")).info.frames, kRate);
  EXPECT_EQ(files(), (std::set<std::string>{"in.wav", "mono.flac", "out.wav", "store"}));

  // The temporary file is made beside the file it replaces, so that the
  // final rename stays within one file system.
  writeLongInput();
  bool besideTheTarget = false;
  testing::RunOptions options;
  // Fires on a temporary file in either folder, but remembers only one seen in "store". A file
  // made in the wrong place thus ends the run at once and fails the check below, rather than
  // letting the long render go on.
  options.interruptWhen = [&] {
    besideTheTarget = besideTheTarget || holdsTemporary(folder_ / "store");
    return besideTheTarget || holdsTemporary(folder_);
  };
  run = testing::runProgram(kHost, {"render", kKeldarro, "long.wav", "out.wav", "--force", "--block", "1"},
                            folder_.string(), options);
  // 130 is 128 plus 2, the number of SIGINT.
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_TRUE(besideTheTarget);
  EXPECT_FALSE(holdsTemporary(folder_ / "store"));
  EXPECT_TRUE(fs::is_symlink(folder_ / "out.wav"));
}

TEST_F(CommandLine, APresetOfTheStateThePluginAlreadyHasLoadsWithoutComplaint) {
  // Saved without any --set, so loading it changes nothing in the plug-in. A host that took
  // "nothing changed" as proof of a refused chunk would complain here.
  ASSERT_EQ(host({"preset", "save", kKeldarro, "default.fxp"}).status, 0);
  const ProgramRun run = host({"render", kKeldarro, "in.wav", "out.wav", "--preset", "default.fxp"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
}

TEST_F(CommandLine, AnInterruptedRenderLeavesNothingBehind) {
  testing::writeSound(path("long.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, kRate,
                      testing::sine(2, 120 * kRate, kRate, 440.0, 0.5));
  // Taken after long.wav is written, so the input belongs to the expected set.
  const auto before = files();
  auto temporaryExists = [&] {
    for (const std::string& name : files()) {
      if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") return true;
    }
    return false;
  };
  testing::RunOptions options;
  // Waiting for the temporary file makes sure the signal arrives when there is something to clean
  // up; sent earlier, the test could pass without exercising the removal.
  options.interruptWhen = temporaryExists;
  const ProgramRun run = testing::runProgram(kHost, {"render", kKeldarro, "long.wav", "out.wav", "--block", "1"},
                                             folder_.string(), options);
  EXPECT_EQ(run.status, 130) << run.err;
  EXPECT_EQ(run.err, "vst2host: interrupted\n");
  EXPECT_EQ(files(), before);
}

TEST_F(CommandLine, ASecondSignalEndsARenderStuckInThePluginAndStillRemovesTheTemporaryFile) {
  const auto before = files();
  for (const int signal : {SIGINT, SIGTERM}) {
    SCOPED_TRACE(strsignal(signal));
    testing::RunOptions options;
    // The input is short, but the plug-in does not finish, so the temporary file stays there to be
    // seen.
    options.interruptWhen = [&] { return holdsTemporary(folder_); };
    options.interruptSignal = signal;
    // The first signal can only ask for a stop between blocks, and this plug-in never gives
    // control back. Repeating it every 200 ms supplies the second one, which has to end the
    // process by itself.
    options.resendEveryMilliseconds = 200;
    // Bounds the test, so a host that ignores the repeated signals fails the timedOut check
    // instead of hanging the suite.
    options.timeoutSeconds = 60;
    const ProgramRun run = testing::runProgram(kHost, {"render", FIXTURE_STUCK_PLUGIN, "in.wav", "out.wav"},
                                               folder_.string(), options);
    EXPECT_FALSE(run.timedOut);
    // The process has to die of the signal itself; an ordinary exit with the same number would not
    // do, because a calling shell tells the two apart.
    EXPECT_TRUE(run.signalled);
    EXPECT_EQ(run.status, 128 + signal);
    EXPECT_EQ(files(), before);
  }
}

// One row of the table below. Rows are filled in member order, and the last two members may be
// left out, which gives an ordinary failing run with no output and no signal.
struct BadRun {
  std::string what;
  std::vector<std::string> arguments;
  int status;
  const char* message;  // part of the one line on standard error
  // For damage that is only warned about: the output the run writes.
  const char* writes = nullptr;
  // Sent once the render's temporary file exists; the run must die of it.
  int signal = 0;
};

TEST_F(CommandLine, BadInputGetsOneClearLineAndLeavesNoFile) {
  writeText("notes.wav", "not audio at all, just some words\n");
  writeText("notes.so", "not a library either\n");
  // 1000 silent frames of three channels; only the channel count matters.
  testing::writeSound(path("three.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 3, kRate,
                      std::vector<double>(3 * 1000, 0.0));
  ASSERT_EQ(host({"preset", "save", kKeldarro, "good.fxp"}).status, 0);
  ASSERT_EQ(host({"preset", "save", FIXTURE_GAIN_PLUGIN, "gain.fxp"}).status, 0);
  // The file is a 60-byte header followed by the 24-byte chunk, 84 bytes in all. Its numbers are
  // big-endian, so the last byte of each field is the lowest one; the edits below rely on these
  // offsets.
  const std::vector<char> good = bytesOf(path("good.fxp"));
  // Cuts inside the chunk: 10 of its 24 bytes remain.
  writeBytes("truncated.fxp", std::vector<char>(good.begin(), good.begin() + 70));
  std::vector<char> corrupted = good;
  // Byte 9 is the second letter of fxMagic, so 'FPCh' becomes 'FZCh' while the sizes stay right.
  corrupted[9] = 'Z';
  writeBytes("corrupted.fxp", corrupted);
  std::vector<char> oversizedChunk = good;
  // The highest byte of the field: with the 24 already there, the size reads 0x7F000018, or
  // 2130706456.
  oversizedChunk[56] = 0x7F;  // chunkSize claims 2 GB
  writeBytes("oversized.fxp", oversizedChunk);
  std::vector<char> padded = good;
  // The file grows to 184 bytes while its header still accounts for 84.
  padded.insert(padded.end(), 100, '\0');
  writeBytes("padded.fxp", padded);
  // Structurally sound, but 12 bytes of the 24 Keldarro's state takes.
  std::vector<char> refused(good.begin(), good.begin() + 60 + 12);
  // byteSize leaves out the first 8 bytes of the file, so 72 bytes give 64. One byte is enough to
  // change, since the old value of 76 also fits in the lowest byte.
  refused[7] = static_cast<char>(refused.size() - 8);  // byteSize
  refused[59] = 12;                                     // chunkSize
  writeBytes("refused.fxp", refused);
  // The same 12 bytes without the preset header, because a state file is the bare chunk.
  writeBytes("refused.state", std::vector<char>(refused.begin() + 60, refused.end()));
  // The data chunk still claims the whole second.
  const std::vector<char> whole = bytesOf(path("in.wav"));
  // A frame is two channels of two bytes, so this removes 22050 frames, or 88200 bytes, from the
  // end.
  writeBytes("short.wav", std::vector<char>(whole.begin(), whole.end() - 4 * (kRate / 2)));
  // At 192000 Hz a tail of 3600 seconds adds 691,200,000 frames to these 1000. At 16 bytes a frame
  // that is about 11 GB, so a tiny input is enough to reach the size limit.
  testing::writeSound(path("fast.wav"), SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2, 192000,
                      std::vector<double>(2 * 1000, 0.0));
  writeLongInput();
  // Nothing ever opens the other end of these pipes. A host that opened one for plain reading
  // would wait for a writer until the time limit, so it has to look at the file type first.
  ASSERT_EQ(mkfifo(path("pipe.so").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(path("pipe.wav").c_str(), 0600), 0);
  ASSERT_EQ(mkfifo(path("pipe.fxp").c_str(), 0600), 0);
  fs::create_symlink("/dev/null", folder_ / "null.wav");
  // Points to itself, so following it can never reach a file.
  fs::create_symlink("loop.wav", folder_ / "loop.wav");
  // A node of its own, where allowed: the null device's numbers, in our folder.
  const bool haveDevice = mknod(path("device.wav").c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
  // The signal cases dump no core into the folder.
  const rlimit noCore{0, 0};
  // Child processes inherit the limit. SIGQUIT and SIGXFSZ dump core by default, and a core file
  // would break the comparison of names after the run. The hard limit goes to 0 too, so it stays
  // in force for the rest of this test program.
  setrlimit(RLIMIT_CORE, &noCore);
  // Must come after the last file is made, because every case is compared with this one snapshot.
  const auto before = files();
  const std::string k = kKeldarro;

  // Status 2 marks a command line that could not be understood, 1 a run that failed and 0 damage
  // that only earns a warning. Some rows pin which check comes first: absent.clap does not exist,
  // yet the message is about preset formats, so the kind of plug-in is settled before the file is
  // opened. In "parameter named twice", Drive and index 4 are the same parameter.
  std::vector<BadRun> cases = {
      {"missing plug-in", {"render", "absent.so", "in.wav", "out.wav"}, 1, "absent.so: no such file"},
      {"plug-in that is a text file", {"render", "notes.so", "in.wav", "out.wav"}, 1, "cannot load"},
      {"library without entry point", {"info", FIXTURE_NO_ENTRY}, 1, "exports neither VSTPluginMain nor main"},
      {"entry point without record", {"render", FIXTURE_NULL_EFFECT, "in.wav", "out.wav"}, 1, "returned no effect"},
      {"record with wrong magic", {"render", FIXTURE_WRONG_MAGIC, "in.wav", "out.wav"}, 1, "instead of 'VstP'"},
      {"missing input", {"render", k, "absent.wav", "out.wav"}, 1, "absent.wav: no such file"},
      {"text as input", {"render", k, "notes.wav", "out.wav"}, 1, "notes.wav: not an audio file"},
      {"preset as input", {"render", k, "good.fxp", "out.wav"}, 1, "good.fxp: not an audio file"},
      {"three channels into two", {"render", k, "three.wav", "out.wav"}, 1, "3 channels but the plug-in takes 2"},
      {"unknown parameter", {"render", k, "in.wav", "out.wav", "--set", "Cutof=0.3"}, 1,
       "no parameter is called 'Cutof' (the plug-in has Cutoff, Over, Under, Meltdwn, Drive, Output)"},
      {"index out of range", {"render", k, "in.wav", "out.wav", "--set", "6=0.3"}, 1, "there is no parameter 6"},
      {"value out of range", {"render", k, "in.wav", "out.wav", "--set", "Drive=1.5"}, 1, "outside 0 to 1"},
      {"value not a number", {"render", k, "in.wav", "out.wav", "--set", "Drive=loud"}, 1, "'loud' is not a number"},
      {"ramp without range", {"render", k, "in.wav", "out.wav", "--ramp", "Drive=0.5"}, 1, "expected NAME=FROM:TO"},
      {"parameter named twice", {"render", k, "in.wav", "out.wav", "--set", "Drive=0.5", "--ramp", "4=0:1"}, 1,
       "given more than once"},
      {"truncated preset", {"render", k, "in.wav", "out.wav", "--preset", "truncated.fxp"}, 1, "truncated"},
      {"corrupted preset", {"render", k, "in.wav", "out.wav", "--preset", "corrupted.fxp"}, 1, "fxMagic is"},
      {"oversized chunk", {"render", k, "in.wav", "out.wav", "--preset", "oversized.fxp"}, 1, "chunkSize says"},
      {"bytes after the preset", {"render", k, "in.wav", "out.wav", "--preset", "padded.fxp"}, 1, "byteSize says"},
      {"another plug-in's preset", {"render", k, "in.wav", "out.wav", "--preset", "gain.fxp"}, 1,
       "belongs to the plug-in with ID 'fxgn'"},
      {"missing preset", {"render", k, "in.wav", "out.wav", "--preset", "absent.fxp"}, 1, "absent.fxp: no such file"},
      {"unknown format", {"render", k, "in.wav", "out.wav", "--format", "mp9"}, 1, "unknown format"},
      {"impossible format", {"render", k, "in.wav", "out.wav", "--format", "au:vorbis"}, 1, "cannot write au, vorbis"},
      {"no 64-bit path", {"render", FIXTURE_FIXED_CHUNK, "mono.flac", "out.wav", "--precision", "64"}, 1,
       "does not process 64-bit samples"},
      {"output in a missing folder", {"render", k, "in.wav", "nowhere/out.wav"}, 1, "does not exist"},
      {"precision that does not exist", {"render", k, "in.wav", "out.wav", "--precision", "16"}, 2, "precision"},
      {"missing argument", {"render", k, "in.wav"}, 2, "OUT is required"},
      {"unknown command", {"play", k}, 2, "A subcommand is required (vst2host --help lists the commands)"},
      {"preset with another extension", {"preset", "save", k, "out.txt"}, 1, "must end in .fxp"},
      {"preset that exists", {"preset", "save", k, "good.fxp"}, 1, "good.fxp: already exists"},
      {"show a truncated preset", {"preset", "show", "truncated.fxp"}, 1, "truncated.fxp: truncated"},
      {"show a preset with the wrong plug-in", {"preset", "show", "gain.fxp", "--plugin", k}, 1,
       "gain.fxp: the preset belongs to the plug-in with ID 'fxgn'"},
      {"preset for another format", {"render", "absent.clap", "in.wav", "out.wav", "--preset", "good.fxp"}, 1,
       ".fxp and .fxb files are VST 2's, and absent.clap is a CLAP plug-in"},
      {"preset save for another format", {"preset", "save", "absent.clap", "out.fxp"}, 1,
       "absent.clap is a CLAP plug-in; .fxp and .fxb files are VST 2's"},
      {"preset and state together", {"render", k, "in.wav", "out.wav", "--preset", "good.fxp", "--state", "good.fxp"},
       1, "--preset and --state each load a whole state"},
      {"missing state", {"render", k, "in.wav", "out.wav", "--state", "absent.state"}, 1,
       "absent.state: no such file"},
      {"state of a plug-in without one", {"state", "save", FIXTURE_GAIN_PLUGIN, "out.state"}, 1,
       "keeps no state of its own, only parameter values (preset save writes those"},
      {"state into a plug-in without one", {"render", FIXTURE_GAIN_PLUGIN, "in.wav", "out.wav", "--state", "good.fxp"},
       1, "good.fxp: the plug-in keeps no state of its own"},
      {"state that exists", {"state", "save", k, "good.fxp"}, 1, "good.fxp: already exists"},
      {"state another plug-in refuses", {"render", FIXTURE_CLAP_GAIN, "in.wav", "out.wav", "--state", "good.fxp"}, 1,
       "good.fxp: the plug-in refused the state"},
      {"value outside a CLAP range", {"render", FIXTURE_CLAP_GAIN, "in.wav", "out.wav", "--set", "Gain=2.5"}, 1,
       "2.5 is outside 0 to 2"},
      {"CLAP key that does not exist", {"render", FIXTURE_CLAP_GAIN, "in.wav", "out.wav", "--set", "0=0.5"}, 1,
       "there is no parameter 0 (no parameter has that key"},
      {"state with an unknown parameter", {"state", "save", k, "out.state", "--set", "Cutof=0.3"}, 1,
       "no parameter is called 'Cutof'"},
      {"plug-in that is a FIFO", {"render", "pipe.so", "in.wav", "out.wav"}, 1,
       "pipe.so: is a FIFO, not a plug-in binary"},
      {"input that is a FIFO", {"render", k, "pipe.wav", "out.wav"}, 1, "pipe.wav: is a FIFO, not an audio file"},
      {"output that is a FIFO", {"render", k, "in.wav", "pipe.wav", "--force"}, 1,
       "pipe.wav: exists and is a FIFO; only a regular file is ever replaced"},
      {"output linked to a device", {"render", k, "in.wav", "null.wav", "--force"}, 1,
       "null.wav: exists and is a character device"},
      {"output that is a loop of links", {"render", k, "in.wav", "loop.wav", "--force"}, 1,
       "loop.wav: too many levels of symbolic links"},
      {"preset saved over a FIFO", {"preset", "save", k, "pipe.fxp", "--force"}, 1, "exists and is a FIFO"},
      {"preset the plug-in refuses", {"render", k, "in.wav", "out.wav", "--preset", "refused.fxp"}, 1,
       "refused.fxp: the plug-in refused the preset's 12-byte chunk and kept its state (--allow-refused-preset"},
      {"AIFF past 4 GiB", {"render", k, "fast.wav", "out.aiff", "--tail", "3600", "--format", "aiff:double"}, 1,
       "out.aiff: 691201000 frames in aiff, double would pass the 4 GiB the container can hold"},
      {"input cut short", {"render", k, "short.wav", "out.wav"}, 0,
       "warning: short.wav: the file ends early: 22050 of the 44100 frames its header declares were read", "out.wav"},
      {"refused preset allowed", {"render", k, "in.wav", "out.wav", "--preset", "refused.fxp", "--allow-refused-preset"},
       0, "warning: refused.fxp: the plug-in refused the preset's chunk; rendering with its own state", "out.wav"},
      {"state the plug-in refuses", {"render", k, "in.wav", "out.wav", "--state", "refused.state"}, 1,
       "refused.state: the plug-in refused the 12 bytes and kept its state"},
  };
  // Making a device node usually needs privileges, so the case is added only where mknod
  // succeeded.
  if (haveDevice) {
    cases.push_back({"output that is a device node", {"render", k, "in.wav", "device.wav", "--force"}, 1,
                     "device.wav: exists and is a character device"});
  }
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGALRM, SIGUSR1, SIGXFSZ}) {
    // The expected status follows from the signal, for example 143 for SIGTERM, which is 15. The
    // text from strsignal is copied into the row at once, so its buffer may be reused by the next
    // call.
    cases.push_back({strsignal(signal), {"render", k, "long.wav", "out.wav", "--block", "1"}, 128 + signal,
                     "vst2host: interrupted", nullptr, signal});
  }
  for (const BadRun& c : cases) {
    SCOPED_TRACE(c.what);
    // Made anew for each case, so a signal or condition set for one never carries over to the
    // next.
    testing::RunOptions options;
    options.timeoutSeconds = 60;
    if (c.signal != 0) {
      // Only signal cases wait for the temporary file; the others run to their own end within the
      // time limit.
      options.interruptWhen = [&] { return holdsTemporary(folder_); };
      options.interruptSignal = c.signal;
    }
    const ProgramRun run = testing::runProgram(kHost, c.arguments, folder_.string(), options);
    EXPECT_FALSE(run.timedOut);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Checked both ways: signal cases must die of the signal, and the others must exit by
    // themselves and not crash.
    EXPECT_EQ(run.signalled, c.signal != 0);
    // rfind with position 0 matches only at the very start, so nothing may come before the
    // program's name.
    EXPECT_EQ(run.err.rfind("vst2host: ", 0), 0u) << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // Exactly one newline means one complete line, with no usage text or second message after it.
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    if (c.writes != nullptr) {
      EXPECT_TRUE(fs::is_regular_file(folder_ / c.writes));
      // The expected output is removed so that the comparison below holds for this case, and so
      // that the next render to out.wav is not refused because the file exists.
      fs::remove(folder_ / c.writes);
    }
    EXPECT_EQ(files(), before) << "something was left behind";
    // The snapshot holds names only, so a pipe or link replaced by a regular file of the same name
    // would pass it; the types are checked here.
    EXPECT_TRUE(fs::is_fifo(folder_ / "pipe.wav"));
    EXPECT_TRUE(fs::is_symlink(folder_ / "null.wav"));
  }
}

}  // namespace
}  // namespace vst2host
