// What the bases answer to every opcode, and where the dispatcher sends each
// host operation.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>

#include "probe_effect.h"

namespace keldarro::testing {
namespace {

// Sweeps a plain ProbeEffect through a range of opcodes to pin the inherited answers, then uses
// TracingEffect to see which virtual method an opcode ends in and with what arguments. The
// dispatcher is called on the object here, not through the record. This value is passed with each
// opcode of the sweep, so an opcode that echoes its argument is told apart from one that answers a
// constant.
constexpr VstIntPtr kValue = 12345;

TEST(BaseDispatcher, AnswersZeroExceptWhereTheInterfaceSaysOtherwise) {
  const std::map<VstInt32, VstIntPtr> exceptions = {
      {effClose, 1},
      {effIdentify, fourCharCode('N', 'v', 'E', 'f')},
      {effCanBeAutomated, 1},
      {effGetVstVersion, kVstVersion},
      {effGetCurrentMidiProgram, -1},
      {effSetTotalSampleToProcess, kValue},
  };
  RecordingHost::reset();
  ProbeEffect effect;
  // The range includes negative and unassigned numbers. effClose falls inside it and the same
  // stack object is used afterwards, so the dispatcher itself must not delete the effect; the
  // record's entry does that.
  for (VstInt32 opcode = -3; opcode < 100; ++opcode) {
    // Some opcodes write text through this pointer and effGetChunk takes it as a void**, hence the
    // size and the pointer alignment.
    alignas(void*) char scratch[256] = {};
    const auto found = exceptions.find(opcode);
    const VstIntPtr expected = found == exceptions.end() ? 0 : found->second;
    EXPECT_EQ(effect.dispatcher(opcode, 0, kValue, scratch, 48000.0f), expected) << "opcode " << opcode;
  }
  EXPECT_TRUE(RecordingHost::calls().empty());
}

// Index 0 means the bank for the chunk opcodes and a nonzero index the program, which is why
// effSetChunk is tried with 7 and not just 1.
TEST(BaseDispatcher, RoutesEachOperationWithItsArguments) {
  struct Case {
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    float opt;
    const char* reached;
  } cases[] = {
      {effMainsChanged, 0, 0, 0, "suspend"},
      {effMainsChanged, 0, 1, 0, "resume"},
      {effSetBlockSize, 0, 512, 0, "setBlockSize 512"},
      {effSetSampleRate, 0, 0, 96000.0f, "setSampleRate 96000"},
      {effGetParamName, 3, 0, 0, "getParameterName 3"},
      {effGetParamDisplay, 4, 0, 0, "getParameterDisplay 4"},
      {effGetParamLabel, 5, 0, 0, "getParameterLabel 5"},
      {effGetChunk, 0, 0, 0, "getChunk bank"},
      {effGetChunk, 1, 0, 0, "getChunk program"},
      {effSetChunk, 0, 24, 0, "setChunk bank 24"},
      {effSetChunk, 7, 100, 0, "setChunk program 100"},
      {effCanDo, 0, 0, 0, "canDo x2in2out"},
  };
  for (const Case& c : cases) {
    TracingEffect effect;
    char text[] = "x2in2out";
    effect.dispatcher(c.opcode, c.index, c.value, text, c.opt);
    ASSERT_FALSE(effect.reached.empty()) << "opcode " << c.opcode;
    // The first entry is compared because resume logs a canDo entry after its own.
    EXPECT_EQ(effect.reached.front(), c.reached) << "opcode " << c.opcode;
  }
}

TEST(BaseDispatcher, WidensAnswersWithTheirSign) {
  TracingEffect effect;
  char text[] = "anything";
  effect.canDoAnswer = -1;
  // Widened without its sign, -1 would turn into 4294967295 where VstIntPtr has 64 bits.
  EXPECT_EQ(effect.dispatcher(effCanDo, 0, 0, text, 0), VstIntPtr{-1});
  EXPECT_EQ(effect.dispatcher(effGetChunk, 0, 0, text, 0), 24);
}

}  // namespace
}  // namespace keldarro::testing
