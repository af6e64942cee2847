// From the entry point to effClose: what a host finds, what it may call in
// any order, and that instances are independent.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "create_effect.h"
#include "plugin_fixture.h"

namespace keldarro::testing {
namespace {

// Follows an instance from pluginEntry or createEffectInstance to effClose, using raw records as a
// host would hold them. The entry point first asks the host for its version and builds an effect
// if the answer is not zero, so reset(0) leads to a null record and a plain reset() to a usable
// one. Records obtained this way have no owner in the test, so the tests end by sending effClose,
// which deletes the object behind them.
TEST(EntryPoint, AHostThatAnswersZeroToTheVersionQueryGetsNothing) {
  RecordingHost::reset(0);
  EXPECT_EQ(pluginEntry(RecordingHost::callback), nullptr);
  ASSERT_EQ(RecordingHost::calls().size(), 1u);
  const HostCall& query = RecordingHost::calls()[0];
  EXPECT_FALSE(query.withEffect);
  EXPECT_EQ(query.opcode, audioMasterVersion);
  EXPECT_EQ(query.index, 0);
  EXPECT_EQ(query.value, 0);
  EXPECT_EQ(query.ptr, nullptr);
  EXPECT_EQ(query.opt, 0.0f);
  EXPECT_EQ(pluginEntry(nullptr), nullptr);
}

TEST(EntryPoint, GivesARecordConfiguredForKeldarro) {
  RecordingHost::reset();
  AEffect* r = pluginEntry(RecordingHost::callback);
  ASSERT_NE(r, nullptr);
  // Still one call, the version query: constructing and configuring the plug-in asks the host
  // nothing more.
  EXPECT_EQ(RecordingHost::calls().size(), 1u);
  EXPECT_EQ(r->magic, kEffectMagic);
  EXPECT_EQ(r->numPrograms, 0);
  EXPECT_EQ(r->numParams, 6);
  EXPECT_EQ(r->numInputs, 2);
  EXPECT_EQ(r->numOutputs, 2);
  // Spelled out as bits so that the test pins the number a host sees, 16 + 32 + 4096 = 4144,
  // whatever the named constants say.
  EXPECT_EQ(r->flags, (1 << 4) | (1 << 5) | (1 << 12));
  EXPECT_EQ(r->initialDelay, 0);
  EXPECT_EQ(r->ioRatio, 1.0f);
  EXPECT_EQ(r->uniqueID, 0x6B6C6472);
  EXPECT_EQ(r->version, 1);
  EXPECT_NE(r->object, nullptr);
  EXPECT_EQ(r->user, nullptr);
  EXPECT_EQ(r->resvd1 | r->resvd2 | r->realQualities | r->offQualities, 0);
  EXPECT_EQ(r->dispatcher(r, effClose, 0, 0, nullptr, 0), 1);
}

TEST(Lifecycle, BaseAnswersThePlugInKeeps) {
  auto k = makeInstance();
  // Index 6 is one past the last parameter and is still answered with 1, because the base answer
  // does not look at the index.
  for (VstInt32 index : {0, 5, 6}) EXPECT_EQ(dispatch(*k, effCanBeAutomated, index), 1) << index;
  char scratch[64] = {};
  for (VstInt32 opcode :
       {effOpen, effString2Parameter, effGetProgramNameIndexed, effGetParameterProperties, effGetTailSize,
        effProcessEvents, effEditGetRect, effEditOpen, effEditClose, effEditIdle})
    EXPECT_EQ(dispatch(*k, opcode, 0, 0, scratch), 0) << opcode;
  EXPECT_EQ(dispatch(*k, effGetProgram), 0);
}

TEST(Lifecycle, HostSettingsLeaveTheStateAlone) {
  RecordingHost::reset();
  auto k = makeInstance();
  setParameter(*k, 0, 0.3f);
  char name[] = "Mine";
  dispatch(*k, effSetProgramName, 0, 0, name);
  dispatch(*k, effOpen);
  // The plug-in reports no programs, so all of these numbers are refused, even 0, and the current
  // program remains 0.
  for (VstIntPtr program : {VstIntPtr{0}, VstIntPtr{1}, VstIntPtr{5}, VstIntPtr{-1}, VstIntPtr{INT32_MIN}})
    dispatch(*k, effSetProgram, 0, program);
  dispatch(*k, effSetSampleRate, 0, 0, nullptr, 96000.0f);
  dispatch(*k, effSetBlockSize, 0, 64);
  dispatch(*k, effMainsChanged, 0, 1);
  dispatch(*k, effMainsChanged, 0, 0);
  EXPECT_EQ(dispatch(*k, effGetProgram), 0);
  EXPECT_EQ(getParameter(*k, 0), 0.3f);
  EXPECT_EQ(askText(*k, effGetProgramName).text, "Mine");
  // Resuming asked canDo about MIDI, got -1, and so asked the host nothing.
  EXPECT_EQ(RecordingHost::count(audioMasterWantMidi), 0u);
  EXPECT_TRUE(RecordingHost::calls().empty());
}

TEST(Lifecycle, InstancesAreIndependent) {
  RecordingHost::reset();
  AEffect* a = pluginEntry(RecordingHost::callback);
  AEffect* b = pluginEntry(RecordingHost::callback);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  a->setParameter(a, 4, 0.9f);
  EXPECT_EQ(b->getParameter(b, 4), 0.1f);
  // Closing a before b is used shows that b does not depend on anything a owned. The 0.9 given to
  // a must not appear in b either, which keeps its default of 0.1.
  EXPECT_EQ(a->dispatcher(a, effClose, 0, 0, nullptr, 0), 1);
  std::vector<double> left(64, 0.25), right(64, -0.25);
  double* channels[2] = {left.data(), right.data()};
  b->processDoubleReplacing(b, channels, channels, 64);
  EXPECT_EQ(b->getParameter(b, 4), 0.1f);
  // The buffers are processed in place, so a sample that differs from its input shows that b
  // really ran.
  EXPECT_NE(left[63], 0.25);
  EXPECT_EQ(b->dispatcher(b, effClose, 0, 0, nullptr, 0), 1);
}

TEST(Lifecycle, CreateEffectInstanceMakesAKeldarro) {
  AudioEffect* effect = createEffectInstance(RecordingHost::callback);
  ASSERT_NE(effect, nullptr);
  EXPECT_NE(dynamic_cast<Keldarro*>(effect), nullptr);
  AEffect* r = effect->getAeffect();
  // The bridges find the object through this pointer, so it has to lead to the very effect that
  // was returned.
  EXPECT_EQ(r->object, effect);
  EXPECT_EQ(r->dispatcher(r, effClose, 0, 0, nullptr, 0), 1);
}

}  // namespace
}  // namespace keldarro::testing
