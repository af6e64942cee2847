// The object's faces, references, buses and arrangements, and the call
// orders of the hosts it must live with.
#include "vst3_fixture.h"

namespace keldarro::testing {
namespace {

// Which interfaces the combined object answers, and at which address: the
// component's base for FUnknown and IPluginBase, every time.
TEST(Component, AnswersItsFacesAndRefusesTheRest) {
  Instance i;
  ASSERT_TRUE(i.ok());
  FUnknown* unknown = i.component;
  // A null `expected` means the interface must be refused, except in the one row whose address has
  // no pointer in the fixture to compare with.
  const struct {
    const Uid& iid;
    void* expected;
  } cases[] = {
      {kIidFUnknown, static_cast<IComponent*>(i.component)},
      {kIidIPluginBase, static_cast<IComponent*>(i.component)},
      {kIidIComponent, i.component},
      {kIidIAudioProcessor, i.processor},
      {kIidIEditController, i.controller},
      {kIidIProcessContextRequirements, nullptr},  // answered; address checked below
      {kIidIConnectionPoint, nullptr},
      {kIidIPlugView, nullptr},
      {kIidIEditController2, nullptr},
      {kIidIMidiMapping, nullptr},
      {kIidIUnitInfo, nullptr},
      {kIidIPluginFactory, nullptr},
  };
  // Each face is its own entry into queryInterface, so the whole table is run through all three;
  // the answers must not depend on where the question was asked.
  for (FUnknown* face : {unknown, static_cast<FUnknown*>(i.processor), static_cast<FUnknown*>(i.controller)}) {
    for (const auto& c : cases) {
      // A non-null start value makes it visible that a refusal clears the pointer and does not
      // just leave it alone.
      void* obj = reinterpret_cast<void*>(1);
      const tresult result = face->queryInterface(c.iid.data(), &obj);
      // Compares addresses, not the ID's bytes: `iid` is a reference, so this row still names the
      // constant itself.
      if (&c.iid == &kIidIProcessContextRequirements) {
        ASSERT_EQ(result, kResultOk);
        // The call through the returned pointer stands in for an address check, since a pointer to
        // another base would reach a different function table.
        EXPECT_EQ(static_cast<IProcessContextRequirements*>(obj)->getProcessContextRequirements(), 0u);
        static_cast<FUnknown*>(obj)->release();
      } else if (c.expected != nullptr) {
        EXPECT_EQ(result, kResultOk);
        EXPECT_EQ(obj, c.expected);
        // A successful query adds a reference; without this release the object would outlive the
        // test.
        static_cast<FUnknown*>(obj)->release();
      } else {
        EXPECT_EQ(result, kNoInterface);
        EXPECT_EQ(obj, nullptr);
      }
    }
    void* obj = reinterpret_cast<void*>(1);
    // A null ID counts as an unknown interface and clears the output, while a null output pointer
    // is an argument error.
    EXPECT_EQ(face->queryInterface(nullptr, &obj), kNoInterface);
    EXPECT_EQ(obj, nullptr);
    EXPECT_EQ(face->queryInterface(kIidIComponent.data(), nullptr), kInvalidArgument);
  }
}

// Every face counts on the one object: references taken through one are
// given back through another, and the count reaches zero only at the last.
TEST(Component, OneCountServesEveryFace) {
  void* object = nullptr;
  const std::vector<char> cid = classId();
  ASSERT_EQ(module().factory()->createInstance(cid.data(), kIidIEditController.data(), &object), kResultOk);
  // The cast from void* is right only because createInstance was asked for this same interface;
  // another face has to come from a query, which adjusts the address.
  auto* controller = static_cast<IEditController*>(object);
  auto* component = query<IComponent>(controller);
  auto* processor = query<IAudioProcessor>(component);
  ASSERT_TRUE(component && processor);
  // Creation gives one reference and the two queries add one each, so this is the fourth. The four
  // releases then count 3, 2, 1, 0, and after the last one all three pointers are dead.
  EXPECT_EQ(processor->addRef(), 4u);
  EXPECT_EQ(controller->release(), 3u);
  EXPECT_EQ(processor->release(), 2u);
  EXPECT_EQ(processor->release(), 1u);
  EXPECT_EQ(component->release(), 0u);
}

// A handler is held while set and let go when replaced, cleared, at
// terminate, or when the object goes.
TEST(Component, HoldsTheComponentHandlerWhileSetOnly) {
  // Declared outside the inner block so that both handlers outlive the instance, which may still
  // release one while it is being destroyed.
  vst2host::ComponentHandler first, second;
  {
    Instance i;
    ASSERT_TRUE(i.ok());
    EXPECT_EQ(i.controller->setComponentHandler(&first), kResultOk);
    EXPECT_EQ(first.references(), 1u);
    EXPECT_EQ(i.controller->setComponentHandler(&second), kResultOk);
    EXPECT_EQ(first.references(), 0u);
    EXPECT_EQ(second.references(), 1u);
    EXPECT_EQ(i.controller->setComponentHandler(nullptr), kResultOk);
    EXPECT_EQ(second.references(), 0u);
    EXPECT_EQ(i.controller->setComponentHandler(&first), kResultOk);
    EXPECT_EQ(i.controller->terminate(), kResultOk);
    EXPECT_EQ(first.references(), 0u);
    // Set after terminate, so only the end of the instance can let this one go; the count is
    // checked once the block has closed.
    EXPECT_EQ(i.controller->setComponentHandler(&second), kResultOk);
  }
  EXPECT_EQ(second.references(), 0u);
  EXPECT_EQ(first.edits + second.edits, 0) << "a plug-in without an editor never edits";
}

TEST(Component, OneStereoAudioBusEachWayAndNoEventBuses) {
  Instance i;
  ASSERT_TRUE(i.ok());
  EXPECT_EQ(i.component->getBusCount(kAudio, kInput), 1);
  EXPECT_EQ(i.component->getBusCount(kAudio, kOutput), 1);
  EXPECT_EQ(i.component->getBusCount(kEvent, kInput), 0);
  EXPECT_EQ(i.component->getBusCount(kEvent, kOutput), 0);
  // Media type 7 is neither audio nor event, and it counts as having no buses, not as an error.
  EXPECT_EQ(i.component->getBusCount(7, kInput), 0);
  for (BusDirection dir : {kInput, kOutput}) {
    BusInfo bus;
    // Filling with 0x55 makes a numeric field that getBusInfo leaves unwritten fail its
    // comparison, where zeroed memory could pass by chance.
    std::memset(&bus, 0x55, sizeof bus);
    ASSERT_EQ(i.component->getBusInfo(kAudio, dir, 0, &bus), kResultOk);
    EXPECT_EQ(bus.mediaType, kAudio);
    EXPECT_EQ(bus.direction, dir);
    EXPECT_EQ(bus.channelCount, 2);
    EXPECT_EQ(bus.busType, kMain);
    EXPECT_EQ(bus.flags, kDefaultActive);
    EXPECT_NE(bus.name[0], 0);
    EXPECT_EQ(i.component->activateBus(kAudio, dir, 0, 1), kResultOk);
    EXPECT_EQ(i.component->activateBus(kAudio, dir, 0, 0), kResultOk);
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(i.processor->getBusArrangement(dir, 0, &arrangement), kResultOk);
    EXPECT_EQ(arrangement, kArrangementStereo);
  }
  const struct {
    MediaType type;
    BusDirection dir;
    int32 index;
  } refused[] = {{kAudio, kInput, 1}, {kAudio, kOutput, -1}, {kEvent, kInput, 0}, {kAudio, 2, 0}};
  for (const auto& r : refused) {
    BusInfo bus{};
    SpeakerArrangement arrangement = 0;
    EXPECT_EQ(i.component->getBusInfo(r.type, r.dir, r.index, &bus), kInvalidArgument);
    EXPECT_EQ(i.component->activateBus(r.type, r.dir, r.index, 1), kInvalidArgument);
    // getBusArrangement takes no media type, so the event row would turn into a question about
    // audio input 0, which exists and is answered.
    if (r.type == kAudio) {
      EXPECT_EQ(i.processor->getBusArrangement(r.dir, r.index, &arrangement), kInvalidArgument);
    }
  }
  EXPECT_EQ(i.component->getBusInfo(kAudio, kInput, 0, nullptr), kInvalidArgument);
  EXPECT_EQ(i.processor->getBusArrangement(kInput, 0, nullptr), kInvalidArgument);
}

TEST(Component, AcceptsOnlyStereoToStereo) {
  Instance i;
  ASSERT_TRUE(i.ok());
  SpeakerArrangement stereo = kArrangementStereo, mono = kArrangementMono, empty = kArrangementEmpty;
  SpeakerArrangement two[2] = {kArrangementStereo, kArrangementStereo};
  EXPECT_EQ(i.processor->setBusArrangements(&stereo, 1, &stereo, 1), kResultTrue);
  EXPECT_EQ(i.processor->setBusArrangements(&mono, 1, &mono, 1), kResultFalse);
  EXPECT_EQ(i.processor->setBusArrangements(&mono, 1, &stereo, 1), kResultFalse);
  // A count of 0 asks for no input bus at all; unlike an instrument, the plug-in cannot run
  // without its input.
  EXPECT_EQ(i.processor->setBusArrangements(&empty, 0, &stereo, 1), kResultFalse);
  EXPECT_EQ(i.processor->setBusArrangements(two, 2, two, 2), kResultFalse);
  // The counts match the one bus each way, so only the null arrays can cause the refusal, and they
  // must not be read.
  EXPECT_EQ(i.processor->setBusArrangements(nullptr, 1, nullptr, 1), kResultFalse);
  SpeakerArrangement arrangement = 0;
  EXPECT_EQ(i.processor->getBusArrangement(kOutput, 0, &arrangement), kResultOk);
  EXPECT_EQ(arrangement, kArrangementStereo) << "a refused arrangement keeps stereo";
  EXPECT_EQ(i.processor->canProcessSampleSize(kSample32), kResultTrue);
  EXPECT_EQ(i.processor->canProcessSampleSize(kSample64), kResultTrue);
  EXPECT_EQ(i.processor->canProcessSampleSize(2), kResultFalse);
  EXPECT_EQ(i.processor->getLatencySamples(), 0u);
  EXPECT_EQ(i.processor->getTailSamples(), kNoTail);
  char cid[16] = {};
  // The component is its own controller, reached by queryInterface, so there is no second class to
  // name.
  EXPECT_EQ(i.component->getControllerClassId(cid), kNotImplemented);
  EXPECT_EQ(i.controller->createView("editor"), nullptr);
  EXPECT_EQ(i.controller->createView(nullptr), nullptr);
}

// The call orders of the hosts read for this layer, each answered exactly
// as those hosts test for (every one of these must be ok).
enum class Call { Initialize, Terminate, SetupProcessing, SetActiveOn, SetActiveOff, SetProcessingOn,
                  SetProcessingOff, Process, ActivateBuses, GetState, SetComponentState, SetState };

// Carries out one step and hands back the plug-in's own result, so the caller can compare every
// step with kResultOk in the same way.
tresult make(Instance& i, Call call) {
  switch (call) {
    case Call::Initialize: return i.component->initialize(&i.context);
    case Call::Terminate: return i.component->terminate();
    case Call::SetupProcessing: return i.setup(44100.0, 512);
    case Call::SetActiveOn: return i.component->setActive(1);
    case Call::SetActiveOff: return i.component->setActive(0);
    case Call::SetProcessingOn: return i.processor->setProcessing(1);
    case Call::SetProcessingOff: return i.processor->setProcessing(0);
    case Call::Process: {
      // 512 samples is the maximum that SetupProcessing announces, so a block never exceeds what
      // was agreed. The buffers live for this one call only.
      StereoBuffer<float> in(512), out(512);
      float* ins[2] = {in.channel(0), in.channel(1)};
      float* outs[2] = {out.channel(0), out.channel(1)};
      vst2host::ParameterChangeList none;
      return processThrough(i.processor, ins, outs, 512, &none);
    }
    case Call::ActivateBuses:
      // A single | runs both calls whatever the first answers, and since kResultOk is 0 the result
      // is 0 only when both succeed.
      return i.component->activateBus(kAudio, kInput, 0, 1) | i.component->activateBus(kAudio, kOutput, 0, 1);
    case Call::GetState: {
      vst2host::MemoryStream s;
      return i.component->getState(&s);
    }
    case Call::SetComponentState:
    case Call::SetState: {
      vst2host::MemoryStream s;
      i.component->getState(&s);
      // Writing leaves the stream at its end; without going back to the start, the load would find
      // nothing to read.
      s.rewind();
      // The same bytes serve both loads: the component's own state, and the component state as
      // handed to the controller.
      return call == Call::SetState ? i.component->setState(&s) : i.controller->setComponentState(&s);
    }
  }
  // Every enumerator returns above, so this is reached only by a value outside the enum, and it
  // fails the caller's comparison.
  return kInternalError;
}

TEST(Component, LivesThroughTheHostsCallOrders) {
  using C = Call;
  // The last order processes after terminating and initializing again, with no new set-up or
  // activation, and that too must be answered with kResultOk.
  const struct {
    const char* host;
    std::vector<Call> calls;
  } orders[] = {
      {"scanner that activates before set-up",
       {C::SetActiveOn, C::SetupProcessing, C::SetActiveOff, C::ActivateBuses, C::SetActiveOn, C::SetProcessingOn,
        C::Process, C::SetProcessingOff, C::SetActiveOff}},
      {"scanner that deactivates what never ran", {C::SetProcessingOff, C::SetActiveOff, C::Terminate}},
      {"activation and deactivation without set-up", {C::SetActiveOn, C::SetActiveOff}},
      {"instance with a state sync and a restart for a new rate",
       {C::GetState, C::SetComponentState, C::SetProcessingOff, C::SetActiveOff, C::SetupProcessing, C::SetActiveOn,
        C::SetProcessingOn, C::Process, C::SetProcessingOff, C::SetActiveOff, C::SetupProcessing, C::SetActiveOn,
        C::SetProcessingOn, C::Process, C::SetProcessingOff, C::SetActiveOff}},
      {"state loaded while processing runs",
       {C::SetupProcessing, C::SetActiveOn, C::SetProcessingOn, C::Process, C::SetState, C::Process, C::GetState,
        C::SetupProcessing, C::Process}},
      {"processing without setProcessing, twice initialized and terminated",
       {C::Initialize, C::SetupProcessing, C::SetActiveOn, C::Process, C::SetActiveOn, C::Process, C::Terminate,
        C::Terminate, C::Initialize, C::Process}},
  };
  for (const auto& order : orders) {
    // A fresh instance for each order, so nothing left by one sequence can help or spoil the next.
    Instance i;
    ASSERT_TRUE(i.ok());
    // EXPECT lets the rest of the order run after a failure, and `n` in the message tells which
    // step failed, counted from 0.
    for (std::size_t n = 0; n < order.calls.size(); ++n)
      EXPECT_EQ(make(i, order.calls[n]), kResultOk) << order.host << ", call " << n;
  }
}

}  // namespace
}  // namespace keldarro::testing
