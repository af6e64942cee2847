// Keldarro as a host meets it: the built binary, loaded through its exported
// entry point and driven through the AEffect record only.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "golden_state.h"
#include "plugin_library.h"
#include "recording_host.h"
#include "state_exchange.h"
#include "test_signal.h"

namespace keldarro::testing {
namespace {

using Bytes = std::vector<unsigned char>;

// The library is loaded at the first call, and later calls return the same object, so the tests of
// one run share a single loaded binary.
PluginLibrary& library() {
  // Stays loaded until the process ends, as in a host.
  static PluginLibrary* loaded = new PluginLibrary(KELDARRO_BINARY_PATH);
  return *loaded;
}

// Gives the tests below short forms of the host's calls. Instances made through create() are
// remembered and closed in TearDown, so a test must not send effClose to one itself.
class ThroughBinary : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test looks up an entry point
    // in a library that did not load.
    ASSERT_TRUE(library().loaded()) << KELDARRO_BINARY_PATH;
    // Clears the calls recorded by the previous test, so that call counts start afresh.
    RecordingHost::reset();
  }

  void TearDown() override {
    for (AEffect* e : opened_) EXPECT_EQ(e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f), 1);
  }

  // Gives null when the export is missing or the entry point refuses. A refused instance is not
  // remembered, so TearDown has nothing to close for it.
  AEffect* create() {
    VstPluginMainProc entry = library().entry("VSTPluginMain");
    AEffect* e = entry ? entry(RecordingHost::callback) : nullptr;
    if (e) opened_.push_back(e);
    return e;
  }

  static VstIntPtr dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f) {
    return e->dispatcher(e, opcode, index, value, ptr, opt);
  }

  static std::string text(AEffect* e, VstInt32 opcode, VstInt32 index = 0) {
    char buffer[128];
    // The filler shows what the plug-in really wrote: a call that writes nothing comes back as 127
    // X's instead of an empty text. The terminator in the last place keeps the returned string
    // within the buffer.
    std::memset(buffer, 'X', sizeof buffer);
    buffer[sizeof buffer - 1] = '\0';
    dispatch(e, opcode, index, 0, buffer);
    return buffer;
  }

  // `index` tells a bank request (0) from a program request (1). The bytes are copied out because
  // the block belongs to the plug-in, which renews it at its next effGetChunk. A refused request
  // gives an empty vector.
  static Bytes saved(AEffect* e, VstInt32 index = 0) {
    void* block = nullptr;
    const VstIntPtr size = dispatch(e, effGetChunk, index, 0, &block);
    if (size <= 0 || block == nullptr) return {};
    const auto* bytes = static_cast<const unsigned char*>(block);
    return Bytes(bytes, bytes + size);
  }

  static std::vector<float> parameters(AEffect* e) {
    std::vector<float> values;
    for (VstInt32 i = 0; i < 6; ++i) values.push_back(e->getParameter(e, i));
    return values;
  }

 private:
  std::vector<AEffect*> opened_;
};

TEST_F(ThroughBinary, BothExportedNamesLeadToOneFunction) {
  VstPluginMainProc a = library().entry("VSTPluginMain");
  VstPluginMainProc b = library().entry("main");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
}

TEST_F(ThroughBinary, AHostAnsweringZeroToTheVersionQueryGetsNull) {
  for (const char* name : {"VSTPluginMain", "main"}) {
    // Makes this host answer 0 to the version query and clears the record, so the count of one
    // below applies to this export name alone.
    RecordingHost::reset(0);
    EXPECT_EQ(library().entry(name)(RecordingHost::callback), nullptr) << name;
    ASSERT_EQ(RecordingHost::calls().size(), 1u);
    EXPECT_EQ(RecordingHost::calls()[0].opcode, audioMasterVersion);
    // The query must come before any instance exists, so it carries no effect pointer.
    EXPECT_FALSE(RecordingHost::calls()[0].withEffect);
  }
}

TEST_F(ThroughBinary, TheRecordDescribesKeldarro) {
  AEffect* e = create();
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->magic, 0x56737450);
  EXPECT_EQ(e->numPrograms, 0);
  EXPECT_EQ(e->numParams, 6);
  EXPECT_EQ(e->numInputs, 2);
  EXPECT_EQ(e->numOutputs, 2);
  // The sum of three VST flags: 0x10 for replacing processing, 0x20 for program chunks and 0x1000
  // for double replacing, matching what the constructor switches on.
  EXPECT_EQ(e->flags, 0x1030);
  EXPECT_EQ(e->resvd1 | e->resvd2, 0);
  // Joined by OR, the fields give 0 only if each of them is 0.
  EXPECT_EQ(e->initialDelay | e->realQualities | e->offQualities, 0);
  EXPECT_EQ(e->ioRatio, 1.0f);
  EXPECT_NE(e->object, nullptr);
  EXPECT_EQ(e->user, nullptr);
  // The characters 'k', 'l', 'd', 'r' of kUniqueId, first character in the highest byte.
  EXPECT_EQ(e->uniqueID, 0x6B6C6472);
  EXPECT_EQ(e->version, 1);
  for (char c : e->future) EXPECT_EQ(c, 0);
  EXPECT_TRUE(e->dispatcher && e->process && e->setParameter && e->getParameter && e->processReplacing &&
              e->processDoubleReplacing);
  // The older process entry must be a function of its own, not a second pointer to the replacing
  // one.
  EXPECT_NE(reinterpret_cast<void*>(e->process), reinterpret_cast<void*>(e->processReplacing));
}

TEST_F(ThroughBinary, OpcodesAnswerAsTheHostExpects) {
  // The rows run in order on one instance, so a row may depend on those before it: effGetProgram
  // still answers 0 after a request for program 3, and the program name reads "Default" until
  // effSetProgramName changes it to "Bright".
  const struct {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    const char* input;  // the text handed in, or null for an empty buffer
    VstIntPtr answer;
    const char* output;  // what the buffer must hold afterwards, or null
  } cases[] = {
      {effOpen, 0, 0, 0, nullptr, 0, nullptr},
      {effGetProgram, 0, 0, 0, nullptr, 0, nullptr},
      {effSetProgram, 0, 3, 0, nullptr, 0, nullptr},
      {effGetProgram, 0, 0, 0, nullptr, 0, nullptr},
      {effGetProgramName, 0, 0, 0, nullptr, 0, "Default"},
      {effSetProgramName, 0, 0, 0, "Bright", 0, nullptr},
      {effGetProgramName, 0, 0, 0, nullptr, 0, "Bright"},
      {effGetParamName, 3, 0, 0, nullptr, 0, "Meltdwn"},
      {effGetParamLabel, 0, 0, 0, nullptr, 0, ""},
      {effGetParamDisplay, 4, 0, 0, nullptr, 0, "0.100000"},
      {effSetSampleRate, 0, 0, 48000.0f, nullptr, 0, nullptr},
      {effSetBlockSize, 0, 512, 0, nullptr, 0, nullptr},
      {effMainsChanged, 0, 1, 0, nullptr, 0, nullptr},
      {effMainsChanged, 0, 0, 0, nullptr, 0, nullptr},
      {effEditGetRect, 0, 0, 0, nullptr, 0, nullptr},
      {effEditOpen, 0, 0, 0, nullptr, 0, nullptr},
      {effEditClose, 0, 0, 0, nullptr, 0, nullptr},
      {effEditIdle, 0, 0, 0, nullptr, 0, nullptr},
      {effIdentify, 0, 0, 0, nullptr, 0x4E764566, nullptr},
      {effProcessEvents, 0, 0, 0, nullptr, 0, nullptr},
      {effCanBeAutomated, 5, 0, 0, nullptr, 1, nullptr},
      {effString2Parameter, 0, 0, 0, "0.5", 0, nullptr},
      {effGetProgramNameIndexed, 0, 0, 0, nullptr, 0, nullptr},
      {effGetPlugCategory, 0, 0, 0, nullptr, 1, nullptr},
      {effGetEffectName, 0, 0, 0, nullptr, 1, "Keldarro"},
      {effGetVendorString, 0, 0, 0, nullptr, 1, "Quillfen"},
      {effGetProductString, 0, 0, 0, nullptr, 1, "Quillfen Keldarro"},
      {effGetVendorVersion, 0, 0, 0, nullptr, 1000, nullptr},
      {effCanDo, 0, 0, 0, "x2in2out", 1, nullptr},
      {effCanDo, 0, 0, 0, "plugAsChannelInsert", 1, nullptr},
      {effCanDo, 0, 0, 0, "plugAsSend", 1, nullptr},
      {effCanDo, 0, 0, 0, "receiveVstMidiEvent", -1, nullptr},
      {effCanDo, 0, 0, 0, "", -1, nullptr},
      {effGetTailSize, 0, 0, 0, nullptr, 0, nullptr},
      {effGetParameterProperties, 0, 0, 0, nullptr, 0, nullptr},
      {effGetVstVersion, 0, 0, 0, nullptr, 2400, nullptr},
      {effGetCurrentMidiProgram, 0, 0, 0, nullptr, -1, nullptr},
      {effSetTotalSampleToProcess, 0, 777, 0, nullptr, 777, nullptr},
  };
  AEffect* e = create();
  ASSERT_NE(e, nullptr);
  for (const auto& c : cases) {
    // Aligned for a pointer because some opcodes, such as effEditGetRect, take `ptr` as the
    // address of a pointer rather than as text.
    alignas(void*) char buffer[128];
    std::memset(buffer, 0, sizeof buffer);
    if (c.input) std::strcpy(buffer, c.input);
    EXPECT_EQ(dispatch(e, c.opcode, c.index, c.value, buffer, c.opt), c.answer) << "opcode " << c.opcode;
    if (c.output) {
      EXPECT_STREQ(buffer, c.output) << "opcode " << c.opcode;
    }
  }
  // Nothing above, resuming included, made the plug-in call its host: the
  // version query at creation was the only call.
  EXPECT_EQ(RecordingHost::calls().size(), 1u);
  EXPECT_EQ(RecordingHost::count(audioMasterWantMidi), 0u);
}

TEST_F(ThroughBinary, ParametersNamesAndDisplays) {
  AEffect* e = create();
  ASSERT_NE(e, nullptr);
  const char* names[] = {"Cutoff", "Over", "Under", "Meltdwn", "Drive", "Output"};
  const char* displays[] = {"0.500000", "0.000000", "1.000000", "0.000000", "0.100000", "1.000000"};
  for (VstInt32 i = 0; i < 6; ++i) {
    EXPECT_EQ(text(e, effGetParamName, i), names[i]);
    EXPECT_EQ(text(e, effGetParamLabel, i), "");
    EXPECT_EQ(text(e, effGetParamDisplay, i), displays[i]);
  }
  // Index 6 is one past the last parameter, so the name call must leave the buffer as it was
  // filled.
  EXPECT_EQ(text(e, effGetParamName, 6), std::string(127, 'X'));
  e->setParameter(e, 0, 0.25f);
  // 1.5 is kept as it comes. The NaN after it is refused, so index 2 stays at its default 1.0, and
  // the indices 6 and -1 change nothing.
  e->setParameter(e, 1, 1.5f);
  e->setParameter(e, 2, std::numeric_limits<float>::quiet_NaN());
  e->setParameter(e, 6, 0.9f);
  e->setParameter(e, -1, 0.9f);
  EXPECT_EQ(parameters(e), (std::vector<float>{0.25f, 1.5f, 1.0f, 0.0f, 0.1f, 1.0f}));
  EXPECT_EQ(e->getParameter(e, 6), 0.0f);
  EXPECT_EQ(e->getParameter(e, -1), 0.0f);
  EXPECT_EQ(text(e, effGetParamDisplay, 0), "0.250000");
  EXPECT_EQ(text(e, effGetParamDisplay, 1), "1.500000");
  e->setParameter(e, 3, 0.7f);
  // The float nearest to 0.7 lies just below it, at about 0.69999999. Of the eight characters "0."
  // takes two, and the six digits left are cut, not rounded, which gives 0.699999.
  EXPECT_EQ(text(e, effGetParamDisplay, 3), "0.699999");
}

TEST_F(ThroughBinary, ChunkLayoutAndRoundTrip) {
  AEffect* e = create();
  ASSERT_NE(e, nullptr);
  // The defaults in parameter order, four bytes each with the lowest first: 0.5 is 00 00 00 3f,
  // 1.0 is 00 00 80 3f and 0.1f is cd cc cc 3d.
  const Bytes fresh = {0x00, 0x00, 0x00, 0x3f, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x3f,
                       0x00, 0x00, 0x00, 0x00, 0xcd, 0xcc, 0xcc, 0x3d, 0x00, 0x00, 0x80, 0x3f};
  // Bank and program requests must give the same block.
  EXPECT_EQ(saved(e, 0), fresh);
  EXPECT_EQ(saved(e, 1), fresh);

  for (VstInt32 i = 0; i < 6; ++i) e->setParameter(e, i, kGoldenParameters[i]);
  const Bytes golden(kGoldenChunk.begin(), kGoldenChunk.end());
  EXPECT_EQ(saved(e), golden);

  AEffect* other = create();
  // A copy is needed because the dispatcher takes a pointer to non-const data.
  Bytes block = golden;
  EXPECT_EQ(dispatch(other, effSetChunk, 0, 24, block.data()), 0);
  EXPECT_EQ(parameters(other), std::vector<float>(kGoldenParameters.begin(), kGoldenParameters.end()));
  EXPECT_EQ(saved(other, 1), golden);

  // Out-of-range values are saved as stored and come back clamped.
  e->setParameter(e, 1, 1.5f);
  // With 1.5 at index 1 and -2.0 at index 4, the block carries both values unchanged; it is the
  // loading instance that turns them into 1.0 and 0.0.
  e->setParameter(e, 4, -2.0f);
  block = saved(e);
  EXPECT_EQ(dispatch(other, effSetChunk, 1, static_cast<VstIntPtr>(block.size()), block.data()), 0);
  EXPECT_EQ(other->getParameter(other, 1), 1.0f);
  EXPECT_EQ(other->getParameter(other, 4), 0.0f);
}

std::string exchangeFile(const std::string& binaryName) {
  return pathSeenByThisProgram(std::string(KELDARRO_STATE_EXCHANGE_DIR) + "/" + binaryName + ".chunk");
}

// Each build leaves the state it saved where the others look, and loads the
// states the others left. Together with the shared golden bytes this shows
// that a state saved by any binary loads unchanged into any other.
TEST_F(ThroughBinary, StatesSavedByTheOtherBinariesLoadUnchanged) {
  AEffect* e = create();
  ASSERT_NE(e, nullptr);
  for (VstInt32 i = 0; i < 6; ++i) e->setParameter(e, i, kGoldenParameters[i]);
  const Bytes mine = saved(e);
  const std::string me = fileNameOf(KELDARRO_BINARY_PATH);
  // The state is left before the others are looked for, so the builds can run in any order and a
  // later one still finds it.
  ASSERT_TRUE(leaveState(pathSeenByThisProgram(KELDARRO_STATE_EXCHANGE_DIR), me + ".chunk", mine));
  int loaded = 0;
  for (const char* other : kAllBinaries) {
    if (me == other) continue;
    std::ifstream in(exchangeFile(other), std::ios::binary);
    // A build that has not run yet has left no file, which is no failure. The first build to run
    // may therefore load nothing, and the count printed at the end shows how many states were
    // really tried.
    if (!in) continue;
    Bytes theirs{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    AEffect* fresh = create();
    // setChunk answers 0 whether or not it accepts the block, so the comparisons of parameters and
    // saved bytes below are what prove the load.
    EXPECT_EQ(dispatch(fresh, effSetChunk, 0, static_cast<VstIntPtr>(theirs.size()), theirs.data()), 0);
    EXPECT_EQ(parameters(fresh), std::vector<float>(kGoldenParameters.begin(), kGoldenParameters.end()))
        << "state saved by " << other;
    EXPECT_EQ(saved(fresh), mine) << "state saved by " << other;
    ++loaded;
  }
  std::cout << "[ exchange ] " << me << " loaded the states of " << loaded << " other binaries\n";
}

template <typename Sample>
void process(AEffect* e, Sample** in, Sample** out, int frames) {
  // The branch is chosen at compile time: the one not taken would pass pointers of the wrong
  // sample type and would not compile.
  if constexpr (sizeof(Sample) == sizeof(float))
    e->processReplacing(e, in, out, frames);
  else
    e->processDoubleReplacing(e, in, out, frames);
}

// Tells a real signal from silence and from broken output, so that two equal but empty buffers
// cannot pass as a good result.
template <typename Sample>
bool soundsAndIsFinite(const StereoBuffer<Sample>& b) {
  double peak = 0.0;
  for (const auto* channel : {&b.left, &b.right})
    for (Sample v : *channel) {
      // Tested before the peak is taken, because fmax ignores a NaN operand and the peak alone
      // would hide it.
      if (!std::isfinite(static_cast<double>(v))) return false;
      peak = std::fmax(peak, std::fabs(static_cast<double>(v)));
    }
  return peak > 0.01;
}

// Instances created after the same srand() draw the same dither seeds (the
// binary shares the C library with this program), so even the 32-bit path
// can be compared sample for sample.
class Processing : public ThroughBinary {
 protected:
  // Runs two equally seeded instances over the same signal, one writing to separate buffers and
  // one over its own input, and expects equal samples after each block.
  template <typename Sample>
  void expectInPlaceEqualsSeparate() {
    std::srand(77);
    AEffect* separate = create();
    // The seed is set again right before the second instance is made; any rand() call in between
    // would give the two different dither.
    std::srand(77);
    AEffect* inPlace = create();
    ASSERT_TRUE(separate && inPlace);
    for (AEffect* e : {separate, inPlace}) {
      e->setParameter(e, 0, 0.8f);
      e->setParameter(e, 4, 0.2f);
    }
    uint32_t start = 0;
    // The instances live through the whole list, so state carried from block to block is compared
    // too. The blocks start at frames 0, 1024, 1061, 1062 and 1062, the empty one leaving the
    // position where it was.
    for (int frames : {1024, 37, 1, 0, 600}) {
      StereoBuffer<Sample> in = testSignal<Sample>(frames, start), out(frames);
      const StereoBuffer<Sample> original = in;
      Sample* ins[2] = {in.channel(0), in.channel(1)};
      Sample* outs[2] = {out.channel(0), out.channel(1)};
      process(separate, ins, outs, frames);
      EXPECT_TRUE(in == original) << "separate buffers must leave the input alone";
      // This call must come second, since it overwrites `in`, which the separate instance reads.
      // Afterwards `in` holds the in-place result, ready to compare with `out`.
      process(inPlace, ins, ins, frames);
      EXPECT_TRUE(in == out) << frames << " frames from frame " << start;
      // The short blocks are left out of the loudness check; the empty one has a peak of 0 and
      // could not pass it.
      if (frames >= 600) {
        EXPECT_TRUE(soundsAndIsFinite(out)) << frames;
      }
      start += static_cast<uint32_t>(frames);
    }
  }
};

TEST_F(Processing, SinglePrecisionInPlaceAndSeparate) { expectInPlaceEqualsSeparate<float>(); }

TEST_F(Processing, DoublePrecisionInPlaceAndSeparate) { expectInPlaceEqualsSeparate<double>(); }

// Both instances get the same seed, parameters and input, so the sample rate sent to one of them
// is the only setting that differs. If it were ignored, the two outputs would be equal and the
// last check would fail.
TEST_F(Processing, TheHostsSampleRateReachesTheEngine) {
  std::srand(5);
  AEffect* at44 = create();
  std::srand(5);
  AEffect* at96 = create();
  dispatch(at96, effSetSampleRate, 0, 0, nullptr, 96000.0f);
  StereoBuffer<double> in = testSignal<double>(2048), a(2048), b(2048);
  double* ins[2] = {in.channel(0), in.channel(1)};
  double* outA[2] = {a.channel(0), a.channel(1)};
  double* outB[2] = {b.channel(0), b.channel(1)};
  // Separate output buffers leave `in` unchanged, so the second instance reads the same signal as
  // the first.
  process(at44, ins, outA, 2048);
  process(at96, ins, outB, 2048);
  EXPECT_TRUE(soundsAndIsFinite(a));
  EXPECT_TRUE(soundsAndIsFinite(b));
  EXPECT_FALSE(a == b);
}

}  // namespace
}  // namespace keldarro::testing
