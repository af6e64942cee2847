// The record's entries as a host calls them: they reach the object, effClose
// ends it, and no exception gets out to the host.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "probe_effect.h"

namespace keldarro::testing {
namespace {

// Calls the function pointers in the record directly, as C code would, with small effects that
// log, store or throw behind them. The log is a function-local static because it has to outlive
// the effect: the destructor's entry is read after the object is gone. It is shared between runs,
// so it is cleared before each effect is made.
std::vector<std::string>& lifeLog() {
  static std::vector<std::string> log;
  return log;
}

class MortalEffect : public ProbeEffect {
 public:
  bool throwOnClose = false;
  ~MortalEffect() override { lifeLog().push_back("destroyed"); }
  // The entry is logged before the throw, so both runs leave the same log and the test can show
  // that deletion follows even a failing close().
  void close() override {
    lifeLog().push_back("close");
    if (throwOnClose) throw std::runtime_error("close");
  }
};

TEST(Bridges, CloseCallsCloseThenDeletesAndAnswersOne) {
  for (bool throwing : {false, true}) {
    lifeLog().clear();
    // The effect has to come from new, because effClose deletes it. After that call neither effect
    // nor record may be used.
    auto* effect = new MortalEffect;
    effect->throwOnClose = throwing;
    AEffect* record = effect->getAeffect();
    EXPECT_EQ(record->dispatcher(record, effClose, 0, 0, nullptr, 0), 1);
    EXPECT_EQ(lifeLog(), (std::vector<std::string>{"close", "destroyed"})) << "throwing " << throwing;
  }
}

class StoringEffect : public ProbeEffect {
 public:
  VstInt32 index = -1;
  float value = 0;
  int replacingCalls = 0;
  void setParameter(VstInt32 i, float v) override {
    index = i;
    value = v;
  }
  // Any index other than the stored one gives -1, so an index garbled on the way in or out cannot
  // pass unnoticed.
  float getParameter(VstInt32 i) override { return i == index ? value : -1.0f; }
  void processReplacing(float**, float**, VstInt32) override { ++replacingCalls; }
};

TEST(Bridges, ParameterEntriesReachTheObject) {
  StoringEffect effect;
  AEffect* record = effect.getAeffect();
  record->setParameter(record, 4, 0.25f);
  EXPECT_EQ(effect.index, 4);
  EXPECT_EQ(record->getParameter(record, 4), 0.25f);
}

TEST(Bridges, AccumulatingProcessDoesNothing) {
  StoringEffect effect;
  AEffect* record = effect.getAeffect();
  float left[4] = {1, 2, 3, 4}, right[4] = {5, 6, 7, 8};
  float* channels[2] = {left, right};
  // Inputs and outputs are the same arrays, so adding input to output would double the samples:
  // left[3] would go from 4 to 8.
  record->process(record, channels, channels, 4);
  EXPECT_EQ(effect.replacingCalls, 0);
  EXPECT_EQ(left[3], 4.0f);
  EXPECT_EQ(right[0], 5.0f);
  record->processReplacing(record, channels, channels, 4);
  EXPECT_EQ(effect.replacingCalls, 1);
}

class ThrowingEffect : public ProbeEffect {
 public:
  VstInt32 canDo(const char*) override { throw std::runtime_error("canDo"); }
  void setParameter(VstInt32, float) override { throw std::runtime_error("setParameter"); }
  float getParameter(VstInt32) override { throw std::runtime_error("getParameter"); }
  void processReplacing(float**, float**, VstInt32) override { throw std::runtime_error("32"); }
  void processDoubleReplacing(double**, double**, VstInt32) override { throw std::runtime_error("64"); }
};

// An exception that got past an entry would fail this test. getParameter still has to return
// something, and that is 0. The null buffers do no harm, as the overrides throw without reading
// them.
TEST(Bridges, NoExceptionReachesTheHost) {
  ThrowingEffect effect;
  AEffect* r = effect.getAeffect();
  char text[] = "plugAsSend";
  EXPECT_EQ(r->dispatcher(r, effCanDo, 0, 0, text, 0), 0);
  r->setParameter(r, 0, 0.5f);
  EXPECT_EQ(r->getParameter(r, 0), 0.0f);
  r->processReplacing(r, nullptr, nullptr, 16);
  r->processDoubleReplacing(r, nullptr, nullptr, 16);
}

TEST(Bridges, ARecordWithoutObjectIsAnsweredWithZero) {
  ProbeEffect effect;
  // A copy is changed so that the effect's own record stays intact. With no object there is
  // nothing to delete, and effClose answers 0 instead of its usual 1.
  AEffect copy = *effect.getAeffect();
  copy.object = nullptr;
  EXPECT_EQ(copy.dispatcher(&copy, effGetVstVersion, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(copy.dispatcher(&copy, effClose, 0, 0, nullptr, 0), 0);
  EXPECT_EQ(copy.getParameter(&copy, 0), 0.0f);
}

}  // namespace
}  // namespace keldarro::testing
