// What the host learns about Keldarro: names, numbers, capabilities and the
// name of its one program.
#include <gtest/gtest.h>

#include <string>

#include "plugin_fixture.h"

namespace keldarro::testing {
namespace {

// Asks a real Keldarro instance, through its record, for its texts, version numbers, capabilities
// and program name. Texts are fetched with askText, whose buffer starts full of 'X', so a query
// that writes nothing cannot pass for a correct answer. Program names are set through a mutable
// copy, since the opcode takes a non-const pointer.
TEST(Identity, NamesAndNumbers) {
  auto k = makeInstance();
  const struct {
    VstInt32 opcode;
    const char* text;
  } texts[] = {{effGetEffectName, "Keldarro"},
               {effGetVendorString, "Quillfen"},
               {effGetProductString, "Quillfen Keldarro"}};
  for (const auto& t : texts) {
    const TextAnswer a = askText(*k, t.opcode);
    EXPECT_EQ(a.result, 1) << t.opcode;
    EXPECT_EQ(a.text, t.text);
  }
  EXPECT_EQ(dispatch(*k, effGetVendorVersion), 1000);
  EXPECT_EQ(dispatch(*k, effGetPlugCategory), 1);
  EXPECT_EQ(dispatch(*k, effGetVstVersion), 2400);
}

TEST(Identity, TextQueriesWithoutABufferAnswerZero) {
  auto k = makeInstance();
  // The result tells the host whether a text was written: 1 with a buffer, 0 without one.
  for (VstInt32 opcode : {effGetEffectName, effGetVendorString, effGetProductString})
    EXPECT_EQ(dispatch(*k, opcode, 0, 0, nullptr), 0) << opcode;
}

// The near misses differ by case, a missing end, an extra letter or a trailing space, so a prefix
// or case-insensitive comparison would fail here. Unknown texts get -1, not 0, and so does a null
// pointer.
TEST(Capabilities, OnlyExactMembersAreAnsweredYes) {
  auto k = makeInstance();
  const struct {
    const char* text;
    VstIntPtr answer;
  } cases[] = {
      {"plugAsChannelInsert", 1}, {"plugAsSend", 1}, {"x2in2out", 1},
      {"PlugAsSend", -1},         {"plugAs", -1},    {"plugAsSendX", -1},
      {"plugAsSend ", -1},        {"", -1},          {"receiveVstMidiEvent", -1},
      {"X2in2out", -1},           {"1in1out", -1},   {"sendVstMidiEvent", -1},
  };
  for (const auto& c : cases) {
    std::string text = c.text;
    EXPECT_EQ(dispatch(*k, effCanDo, 0, 0, text.data()), c.answer) << '"' << c.text << '"';
  }
  EXPECT_EQ(dispatch(*k, effCanDo, 0, 0, nullptr), -1);
}

TEST(ProgramName, StartsAsDefaultAndKeepsAtMost24Characters) {
  auto k = makeInstance();
  EXPECT_EQ(askText(*k, effGetProgramName).text, "Default");
  const struct {
    std::string set, got;
  } cases[] = {
      {"Warm tape", "Warm tape"},
      {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwx"},
      {"exactly twenty-four char", "exactly twenty-four char"},
      {"", ""},
  };
  // One instance goes through all the cases, so each name has to replace the last one completely:
  // the empty name follows one of 24 characters. The 30-character name is cut after "x", its 24th.
  for (const auto& c : cases) {
    std::string name = c.set;
    EXPECT_EQ(dispatch(*k, effSetProgramName, 0, 0, name.data()), 0);
    const TextAnswer a = askText(*k, effGetProgramName);
    // Unlike the effect name query, this one answers 0 even though it wrote the text.
    EXPECT_EQ(a.result, 0);
    EXPECT_EQ(a.text, c.got);
  }
}

TEST(ProgramName, IsKeptPerInstanceAndIgnoresMissingTexts) {
  auto a = makeInstance();
  auto b = makeInstance();
  char name[] = "Only on a";
  dispatch(*a, effSetProgramName, 0, 0, name);
  // A null name must leave the earlier one standing, not clear it.
  dispatch(*a, effSetProgramName, 0, 0, nullptr);
  EXPECT_EQ(askText(*a, effGetProgramName).text, "Only on a");
  EXPECT_EQ(askText(*b, effGetProgramName).text, "Default");
  EXPECT_EQ(dispatch(*a, effGetProgramName, 0, 0, nullptr), 0);
}

}  // namespace
}  // namespace keldarro::testing
