// The host library's VST 3 loader against a fixture in the separated form
// (processor and controller as two classes, connected), which Keldarro's
// own bundle does not exercise: finding the audio class, creating and
// connecting the controller, parameters, points at frames, state with the
// controller's sync, references, and refusals.
#include <gtest/gtest.h>

#include "dynamic_library.h"
#include "host_error.h"
#include "plugin_library.h"
#include "vst3_effect.h"
#include "vst3_gain_facts.h"

namespace vst2host {
namespace {

using keldarro::testing::pathSeenByThisProgram;

const std::string kFixture = pathSeenByThisProgram(FIXTURE_VST3_GAIN);

// Reads the fixture's counters through the function it exports. The library handle is a static,
// opened on the first call and kept until the program ends, so the counts can still be read after
// a test has destroyed its effect.
const vst3_gain_fixture::Counters& counters() {
  static DynamicLibrary library(vst3BinaryPath(kFixture));
  auto proc = reinterpret_cast<vst3_gain_fixture::CountersProc>(
      reinterpret_cast<void (*)()>(library.symbol("fixtureCounters")));
  return *proc();
}

TEST(Vst3Effect, FindsTheAudioClassAndItsSeparateController) {
  // Connects and disconnects add up over the whole process, so they are compared with a reading
  // taken before the effect exists. liveObjects is compared with plain numbers, which works only
  // while no other effect is alive.
  const int connectsBefore = counters().connects, disconnectsBefore = counters().disconnects;
  {
    Vst3Effect effect(kFixture);
    EXPECT_EQ(effect.formatName(), "VST 3");
    EXPECT_EQ(effect.name(), vst3_gain_fixture::kName);
    EXPECT_EQ(effect.vendor(), vst3_gain_fixture::kVendor);
    EXPECT_EQ(effect.numInputs(), 2);
    EXPECT_EQ(effect.numOutputs(), 2);
    EXPECT_TRUE(effect.canProcess(SamplePrecision::Single));
    EXPECT_FALSE(effect.canProcess(SamplePrecision::Double));
    ASSERT_EQ(effect.parameters().size(), 1u) << "the read-only meter is not a parameter to set";
    EXPECT_EQ(effect.parameters()[0].key, "7");
    EXPECT_EQ(effect.parameters()[0].name, "Gain");
    EXPECT_EQ(effect.parameters()[0].unit, "x");
    EXPECT_EQ(effect.parameters()[0].defaultValue, vst3_gain_fixture::kDefaultGain);
    EXPECT_EQ(effect.parameterDisplay(0), "loud") << "the text of the current value";
    EXPECT_EQ(counters().connects, connectsBefore + 2) << "each side connected to the other";
    EXPECT_EQ(counters().liveObjects, 2);
  }
  EXPECT_EQ(counters().disconnects, disconnectsBefore + 2);
  EXPECT_EQ(counters().liveObjects, 0) << "every reference the host took was given back";
}

// A value set between blocks applies from the next block's first frame; a
// change at a frame applies from that frame; the controller follows both.
TEST(Vst3Effect, ValuesReachTheProcessorAtTheirFrames) {
  Vst3Effect effect(kFixture);
  effect.start(48000.0, 64, SamplePrecision::Single);
  std::vector<float> left(16, 1.0f), right(16, -1.0f);
  const float* in[2] = {left.data(), right.data()};
  std::vector<float> outLeft(16), outRight(16);
  float* out[2] = {outLeft.data(), outRight.data()};
  // The fixture multiplies its input by twice the parameter value: 0.25 gives 0.5 for frames 0 to
  // 9, and the change to 1.0 at frame 10 gives 2.0 from there on. The right input is -1, so a swap
  // of channels would show in the sign.
  effect.setParameter(0, 0.25);
  const ParameterChange change{10, 0, 1.0};
  effect.process(in, out, 16, &change, 1);
  for (int f = 0; f < 16; ++f) {
    EXPECT_EQ(outLeft[static_cast<std::size_t>(f)], f < 10 ? 0.5f : 2.0f) << f;
    EXPECT_EQ(outRight[static_cast<std::size_t>(f)], f < 10 ? -0.5f : -2.0f) << f;
  }
  // The value of the change inside the block, not the 0.25 set before it.
  EXPECT_EQ(effect.parameter(0), 1.0);
  effect.stop();
}

TEST(Vst3Effect, StateRoundTripsAndTheControllerFollowsIt) {
  std::vector<unsigned char> state;
  {
    Vst3Effect effect(kFixture);
    effect.start(44100.0, 32, SamplePrecision::Single);
    std::vector<float> silence(8);
    const float* in[2] = {silence.data(), silence.data()};
    std::vector<float> a(8), b(8);
    float* out[2] = {a.data(), b.data()};
    effect.setParameter(0, 0.75);
    // A value set between blocks applies from the next one, so a block of silence takes it to the
    // processor before the state is saved.
    effect.process(in, out, 8, nullptr, 0);
    effect.stop();
    ASSERT_TRUE(effect.saveState(state));
    EXPECT_EQ(state.size(), 8u);
  }
  // Making the second effect and loading its state both come after this reading, so the check
  // below asks for more than this count, not for an exact number.
  const int synced = counters().controllerStatesReceived;
  Vst3Effect fresh(kFixture);
  fresh.loadState(state);
  EXPECT_EQ(fresh.parameter(0), 0.75);
  EXPECT_GT(counters().controllerStatesReceived, synced);
  EXPECT_THROW(fresh.loadState({1, 2, 3}), HostError);
}

TEST(Vst3Effect, RefusesWhatIsNoVst3Module) {
  // The first module loads but lacks the factory function; the second path names no file, so
  // loading itself fails.
  const struct {
    std::string location;
    const char* says;
  } cases[] = {
      {pathSeenByThisProgram(FIXTURE_NO_ENTRY), "GetPluginFactory"},
      {pathSeenByThisProgram(FIXTURE_NO_ENTRY) + ".absent", "cannot load"},
  };
  for (const auto& c : cases) {
    try {
      Vst3Effect effect(c.location);
      // Reached only if the constructor returned. An exception other than HostError is not caught
      // here and fails the test through GoogleTest.
      ADD_FAILURE() << c.location << " loaded";
    } catch (const HostError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
    }
  }
}

}  // namespace
}  // namespace vst2host
