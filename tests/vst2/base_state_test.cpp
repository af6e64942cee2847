// The record the bases fill, and the host settings they keep: sample rate,
// block size, current program, and whether to ask the host for MIDI.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "probe_effect.h"

namespace keldarro::testing {
namespace {

// Exercises the base classes through small effects built on the stack, setting things by direct
// calls or dispatcher opcodes and reading the result back from the record or the getters. Refusals
// are checked against a known earlier value, so a setting that slipped through shows up as a
// changed number. The MIDI test also reads the call list of RecordingHost, which is shared by all
// effects and therefore has to be reset before anything is counted.
TEST(BaseRecord, StartsWithTheBaseDefaults) {
  ProbeEffect effect(3, 7);
  const AEffect& r = *effect.getAeffect();
  EXPECT_EQ(r.magic, 0x56737450);
  EXPECT_EQ(r.numPrograms, 3);
  EXPECT_EQ(r.numParams, 7);
  EXPECT_EQ(r.numInputs, 1);
  EXPECT_EQ(r.numOutputs, 2);
  EXPECT_EQ(r.flags, 0);
  EXPECT_EQ(r.initialDelay, 0);
  EXPECT_EQ(r.ioRatio, 1.0f);
  EXPECT_EQ(r.object, &effect);
  EXPECT_EQ(r.user, nullptr);
  EXPECT_EQ(r.uniqueID, 0);
  EXPECT_EQ(r.version, 1);
  EXPECT_EQ(r.resvd1 | r.resvd2 | r.realQualities | r.offQualities, 0);
  for (char c : r.future) EXPECT_EQ(c, 0);
  EXPECT_TRUE(r.dispatcher && r.process && r.setParameter && r.getParameter && r.processReplacing &&
              r.processDoubleReplacing);
  EXPECT_NE(reinterpret_cast<void*>(r.process), reinterpret_cast<void*>(r.processReplacing));
}

TEST(BaseRecord, ConfigurationCallsSetTheirFieldsAndFlagsOnly) {
  ProbeEffect effect;
  effect.setNumInputs(2);
  effect.setNumOutputs(4);
  effect.setUniqueID(fourCharCode('k', 'l', 'd', 'r'));
  effect.canProcessReplacing();
  effect.canDoubleReplacing();
  effect.programsAreChunks();
  // This refers to the live record instead of copying it, so the later programsAreChunks(false) is
  // visible through the same r.
  const AEffect& r = *effect.getAeffect();
  EXPECT_EQ(r.numInputs, 2);
  EXPECT_EQ(r.numOutputs, 4);
  EXPECT_EQ(r.uniqueID, 0x6B6C6472);
  // Comparing the whole word also proves that the three calls raised no other flag.
  EXPECT_EQ(r.flags, effFlagsCanReplacing | effFlagsProgramChunks | effFlagsCanDoubleReplacing);
  effect.programsAreChunks(false);
  EXPECT_EQ(r.flags, effFlagsCanReplacing | effFlagsCanDoubleReplacing);
}

TEST(BaseSettings, SampleRateAndBlockSizeStartAtTheirDefaults) {
  ProbeEffect effect;
  EXPECT_EQ(effect.getSampleRate(), 44100.0f);
  EXPECT_EQ(effect.getBlockSize(), 1024);
  effect.dispatcher(effSetBlockSize, 0, 256, nullptr, 0);
  EXPECT_EQ(effect.getBlockSize(), 256);
}

// A rate that is not finite or below 1000 Hz would make every rate-derived
// value infinite or NaN; the previous rate stays.
TEST(BaseSettings, UnusableSampleRatesAreIgnored) {
  constexpr float kInf = std::numeric_limits<float>::infinity();
  struct Case {
    float offered;
    float kept;
  } cases[] = {
      {48000.0f, 48000.0f},   {1000.0f, 1000.0f},
      {999.9f, 48000.0f},     {0.0f, 48000.0f},
      {-44100.0f, 48000.0f},  {kInf, 48000.0f},
      {-kInf, 48000.0f},      {std::numeric_limits<float>::quiet_NaN(), 48000.0f},
      {192000.0f, 192000.0f},
  };
  // Each case starts from 48000, not the 44100 default, so a refused rate can be told from a reset
  // one. 999.9 leaves 48000 in place, while 1000 itself is taken, which makes the lower limit
  // inclusive.
  for (const Case& c : cases) {
    ProbeEffect effect;
    effect.dispatcher(effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect.dispatcher(effSetSampleRate, 0, 0, nullptr, c.offered);
    EXPECT_EQ(effect.getSampleRate(), c.kept) << c.offered;
  }
}

// A number is taken when it lies from 0 to programs - 1: with 4 programs, 3 is taken, while 4 and
// -1 leave the current program at its initial 0. Cut to 32 bits, (1 << 32) + 2 would become 2, an
// existing program, so the range check has to come before any narrowing.
TEST(BaseSettings, OnlyExistingProgramNumbersAreTaken) {
  struct Case {
    VstInt32 programs;
    VstIntPtr requested;
    VstInt32 current;
  } cases[] = {
    {0, 0, 0},
    {0, 1, 0},
    {0, -1, 0},
    {0, INT32_MIN, 0},
    {4, 3, 3},
    {4, 4, 0},
    {4, -1, 0},
#if INTPTR_MAX == INT64_MAX
    // A 64-bit number must not wrap into range.
    {4, (VstIntPtr{1} << 32) + 2, 0},
#endif
  };
  for (const Case& c : cases) {
    ProbeEffect effect(c.programs);
    EXPECT_EQ(effect.dispatcher(effSetProgram, 0, c.requested, nullptr, 0), 0);
    EXPECT_EQ(effect.dispatcher(effGetProgram, 0, 0, nullptr, 0), c.current)
        << c.programs << " programs, asked for " << c.requested;
  }
}

TEST(BaseSettings, ResumeAsksForMidiOnlyWhenThePlugInReceivesIt) {
  // The answer -1 is here because it is nonzero without being a yes: a plain truth test on canDo
  // would wrongly send the request.
  for (VstInt32 answer : {1, 0, -1}) {
    RecordingHost::reset();
    TracingEffect effect;
    effect.canDoAnswer = answer;
    effect.dispatcher(effMainsChanged, 0, 1, nullptr, 0);
    // TracingEffect::resume logs itself and then calls the base resume, which is where the canDo
    // question comes from.
    EXPECT_EQ(effect.reached, (std::vector<std::string>{"resume", "canDo receiveVstMidiEvent"}));
    EXPECT_EQ(RecordingHost::count(audioMasterWantMidi), answer == 1 ? 1u : 0u) << answer;
    if (answer == 1) {
      const HostCall& call = RecordingHost::calls().back();
      EXPECT_TRUE(call.withEffect);
      EXPECT_EQ(call.value, 1);
    }
    // Switching off must not repeat the request, so the count stays where resuming left it.
    effect.dispatcher(effMainsChanged, 0, 0, nullptr, 0);
    EXPECT_EQ(RecordingHost::count(audioMasterWantMidi), answer == 1 ? 1u : 0u);
  }
}

}  // namespace
}  // namespace keldarro::testing
