// The binary's vtables read as a host built elsewhere reads them: slots by
// number and called through function types spelt out here, with the
// interface's calling convention, rather than through our declarations. A
// slot out of place, or (on 32-bit Windows) a method that is not stdcall,
// fails here: the wrong method answers, or the stack is left unbalanced.
#include "vst3_fixture.h"

namespace keldarro::testing {
namespace {

#if defined(_WIN32) && defined(__i386__)
#define HOST_API __attribute__((stdcall))
#else
#define HOST_API
#endif

template <typename Result, typename... Args>
Result callSlot(void* object, int slot, Args... args) {
  using Slot = Result(HOST_API*)(void*, Args...);
  void* const* table = *static_cast<void* const* const*>(object);
  return reinterpret_cast<Slot>(reinterpret_cast<void (*)()>(table[slot]))(object, args...);
}

TEST(Vtables, SlotsAndCallingConventionAsHostsCallThem) {
  void* factory = module().factory();
  EXPECT_EQ((callSlot<int32>(factory, 4)), 1) << "countClasses";
  PClassInfo2 info{};
  EXPECT_EQ((callSlot<tresult, int32, PClassInfo2*>(factory, 7, 0, &info)), kResultOk) << "getClassInfo2";
  EXPECT_STREQ(info.sdkVersion, "VST 3.7.14");

  Instance i;
  ASSERT_TRUE(i.ok());
  void* component = i.component;
  void* processor = i.processor;
  void* controller = i.controller;
  EXPECT_EQ((callSlot<int32, int32, int32>(component, 7, kAudio, kOutput)), 1) << "getBusCount";
  BusInfo bus{};
  EXPECT_EQ((callSlot<tresult, int32, int32, int32, BusInfo*>(component, 8, kAudio, kInput, 0, &bus)), kResultOk);
  EXPECT_EQ(bus.channelCount, 2) << "getBusInfo";
  EXPECT_EQ((callSlot<tresult, TBool>(component, 11, 1)), kResultOk) << "setActive";

  EXPECT_EQ((callSlot<tresult, int32>(processor, 5, kSample64)), kResultTrue) << "canProcessSampleSize";
  EXPECT_EQ((callSlot<tresult, int32>(processor, 5, 9)), kResultFalse) << "canProcessSampleSize";
  EXPECT_EQ((callSlot<uint32>(processor, 6)), 0u) << "getLatencySamples";
  ProcessSetup setup{kRealtime, kSample32, 512, 48000.0};
  EXPECT_EQ((callSlot<tresult, ProcessSetup*>(processor, 7, &setup)), kResultOk) << "setupProcessing";
  EXPECT_EQ((callSlot<uint32>(processor, 10)), kNoTail) << "getTailSamples";

  EXPECT_EQ((callSlot<int32>(controller, 8)), 6) << "getParameterCount";
  // Doubles in and out: 8 bytes of stack each way in, x87 or XMM0 out.
  EXPECT_EQ((callSlot<tresult, ParamID, ParamValue>(controller, 15, 1u, 0.625)), kResultOk) << "setParamNormalized";
  EXPECT_EQ((callSlot<ParamValue, ParamID>(controller, 14, 1u)), 0.625) << "getParamNormalized";
  EXPECT_EQ((callSlot<ParamValue, ParamID, ParamValue>(controller, 12, 0u, 0.25)), 0.25) << "normalizedParamToPlain";
  EXPECT_EQ((callSlot<ParamValue, ParamID, ParamValue>(controller, 13, 0u, 3.0)), 1.0) << "plainParamToNormalized";
  String128 text{};
  EXPECT_EQ((callSlot<tresult, ParamID, ParamValue, char16*>(controller, 10, 0u, 0.5, text)), kResultOk);
  EXPECT_EQ(text[0], u'0') << "getParamStringByValue";
  EXPECT_EQ((callSlot<void*, const char*>(controller, 17, "editor")), nullptr) << "createView";

  // addRef and release through the raw slots count on the one object.
  EXPECT_EQ((callSlot<uint32>(controller, 1)), 4u) << "three held, one more";
  EXPECT_EQ((callSlot<uint32>(processor, 2)), 3u);
}

}  // namespace
}  // namespace keldarro::testing
