// The VST 3 interfaces we use, as abstract classes whose vtables have the
// interface's slot order: single inheritance along each chain, pure virtual
// methods only, no data and no virtual destructor (which would add slots).
// The destructors are protected and non-virtual: an interface pointer is
// never deleted, only released. Each names its identifier as iid(), a
// static function, which takes no slot.
#pragma once

#include "vst3_structs.h"
#include "vst3_types.h"
#include "vst3_uid.h"

namespace vst3 {

// The root of every chain here. Its three methods take slots 0 to 2, so a directly derived
// interface starts at slot 3. Callers reach methods by slot number, so reordering or inserting one
// breaks binaries already built.
class FUnknown {
 public:
  // Each interface below redeclares this and hides its base's. A new interface without its own
  // would compile and quietly answer with the base's identifier.
  static const Uid& iid() { return kIidFUnknown; }
  // On success `obj` receives a pointer that already carries a reference, which the caller must
  // release.
  virtual tresult KAPI queryInterface(TUIDPointer iid, void** obj) = 0;
  virtual uint32 KAPI addRef() = 0;
  // The object may be destroyed inside this call, so a caller must not touch the pointer after
  // giving up its last reference.
  virtual uint32 KAPI release() = 0;

 protected:
  ~FUnknown() = default;
};

class IBStream : public FUnknown {
 public:
  static const Uid& iid() { return kIidIBStream; }
  virtual tresult KAPI read(void* buffer, int32 numBytes, int32* numBytesRead) = 0;
  // The buffer is only a source but is not const in the interface, which is why writeAll casts
  // const away.
  virtual tresult KAPI write(void* buffer, int32 numBytes, int32* numBytesWritten) = 0;
  virtual tresult KAPI seek(int64 pos, int32 mode, int64* result) = 0;
  virtual tresult KAPI tell(int64* pos) = 0;

 protected:
  ~IBStream() = default;
};

class IPluginFactory : public FUnknown {
 public:
  static const Uid& iid() { return kIidIPluginFactory; }
  virtual tresult KAPI getFactoryInfo(PFactoryInfo* info) = 0;
  virtual int32 KAPI countClasses() = 0;
  // Valid indices run from 0 to countClasses() - 1.
  virtual tresult KAPI getClassInfo(int32 index, PClassInfo* info) = 0;
  // `cid` and `iid` point at 16 raw bytes each.
  virtual tresult KAPI createInstance(FIDString cid, FIDString iid, void** obj) = 0;

 protected:
  ~IPluginFactory() = default;
};

// Extends the first factory instead of replacing it: the inherited methods keep slots 0 to 6 and
// getClassInfo2 takes slot 7, so a pointer to this also serves callers that know only
// IPluginFactory.
class IPluginFactory2 : public IPluginFactory {
 public:
  static const Uid& iid() { return kIidIPluginFactory2; }
  virtual tresult KAPI getClassInfo2(int32 index, PClassInfo2* info) = 0;

 protected:
  ~IPluginFactory2() = default;
};

// Continues the same chain with slots 8 and 9.
class IPluginFactory3 : public IPluginFactory2 {
 public:
  static const Uid& iid() { return kIidIPluginFactory3; }
  virtual tresult KAPI getClassInfoUnicode(int32 index, PClassInfoW* info) = 0;
  virtual tresult KAPI setHostContext(FUnknown* context) = 0;

 protected:
  ~IPluginFactory3() = default;
};

// The common base of IComponent and IEditController. The inheritance is not virtual, so an object
// implementing both holds two of these and two FUnknown bases. Converting it to FUnknown must go
// through one named branch, and always the same one, since COM identity compares that pointer.
class IPluginBase : public FUnknown {
 public:
  static const Uid& iid() { return kIidIPluginBase; }
  virtual tresult KAPI initialize(FUnknown* context) = 0;
  virtual tresult KAPI terminate() = 0;

 protected:
  ~IPluginBase() = default;
};

class IComponent : public IPluginBase {
 public:
  static const Uid& iid() { return kIidIComponent; }
  // `classId` is room for 16 raw bytes, not a text, so no NUL is added.
  virtual tresult KAPI getControllerClassId(char* classId) = 0;
  virtual tresult KAPI setIoMode(IoMode mode) = 0;
  virtual int32 KAPI getBusCount(MediaType type, BusDirection dir) = 0;
  virtual tresult KAPI getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo* bus) = 0;
  virtual tresult KAPI getRoutingInfo(RoutingInfo* inInfo, RoutingInfo* outInfo) = 0;
  virtual tresult KAPI activateBus(MediaType type, BusDirection dir, int32 index, TBool state) = 0;
  virtual tresult KAPI setActive(TBool state) = 0;
  // The component's state pair sits in slots 12 and 13, after two methods from IPluginBase and
  // seven above.
  virtual tresult KAPI setState(IBStream* state) = 0;
  virtual tresult KAPI getState(IBStream* state) = 0;

 protected:
  ~IComponent() = default;
};

class IParamValueQueue : public FUnknown {
 public:
  static const Uid& iid() { return kIidIParamValueQueue; }
  virtual ParamID KAPI getParameterId() = 0;
  virtual int32 KAPI getPointCount() = 0;
  // `sampleOffset` counts from the start of the block and `value` is normalized. The result has to
  // be checked for each point, as QueuePoints::readPending does, before either output is used.
  virtual tresult KAPI getPoint(int32 index, int32* sampleOffset, ParamValue* value) = 0;
  virtual tresult KAPI addPoint(int32 sampleOffset, ParamValue value, int32* index) = 0;

 protected:
  ~IParamValueQueue() = default;
};

class IParameterChanges : public FUnknown {
 public:
  static const Uid& iid() { return kIidIParameterChanges; }
  virtual int32 KAPI getParameterCount() = 0;
  // Borrowed: the caller does not release it.
  virtual IParamValueQueue* KAPI getParameterData(int32 index) = 0;
  // The id is passed by pointer and `index` receives the queue's place in the list. The queue
  // belongs to the list, as with getParameterData.
  virtual IParamValueQueue* KAPI addParameterData(const ParamID* id, int32* index) = 0;

 protected:
  ~IParameterChanges() = default;
};

// A chain of its own beside IComponent, not derived from it, so a host gets it through
// queryInterface. The host calls setupProcessing while the component is inactive, then setActive,
// and process only after that.
class IAudioProcessor : public FUnknown {
 public:
  static const Uid& iid() { return kIidIAudioProcessor; }
  // The arrays hold `numIns` and `numOuts` entries, one speaker mask per bus; stereo is kSpeakerL
  // | kSpeakerR, which is 3.
  virtual tresult KAPI setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                          SpeakerArrangement* outputs, int32 numOuts) = 0;
  virtual tresult KAPI getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement* arr) = 0;
  // Asked with kSample32 or kSample64; the size then set up decides which pointer of
  // AudioBusBuffers is in use.
  virtual tresult KAPI canProcessSampleSize(int32 symbolicSampleSize) = 0;
  virtual uint32 KAPI getLatencySamples() = 0;
  virtual tresult KAPI setupProcessing(ProcessSetup* setup) = 0;
  virtual tresult KAPI setProcessing(TBool state) = 0;
  // A host may pass zero samples just to deliver parameter changes, so an implementation cannot
  // count on audio buffers being there.
  virtual tresult KAPI process(ProcessData* data) = 0;
  virtual uint32 KAPI getTailSamples() = 0;

 protected:
  ~IAudioProcessor() = default;
};

// The answer is a set of flags naming the ProcessContext fields the processor wants filled.
class IProcessContextRequirements : public FUnknown {
 public:
  static const Uid& iid() { return kIidIProcessContextRequirements; }
  virtual uint32 KAPI getProcessContextRequirements() = 0;

 protected:
  ~IProcessContextRequirements() = default;
};

// Implemented by the host and called by the controller. An edit made by the user is reported as
// beginEdit, any number of performEdit calls, then endEdit, with the same id throughout, so that
// the host can record it as one gesture.
class IComponentHandler : public FUnknown {
 public:
  static const Uid& iid() { return kIidIComponentHandler; }
  virtual tresult KAPI beginEdit(ParamID id) = 0;
  virtual tresult KAPI performEdit(ParamID id, ParamValue valueNormalized) = 0;
  virtual tresult KAPI endEdit(ParamID id) = 0;
  virtual tresult KAPI restartComponent(int32 flags) = 0;

 protected:
  ~IComponentHandler() = default;
};

// Only declared, which is enough for createView to return a pointer to it.
class IPlugView;

// The controller's own state pair has the component's C++ signature in
// other slots; it has names of its own here so that one class can
// implement both.
class IEditController : public IPluginBase {
 public:
  static const Uid& iid() { return kIidIEditController; }
  virtual tresult KAPI setComponentState(IBStream* state) = 0;
  // This pair takes slots 6 and 7. Under the component's names, one function in a combined class
  // would override both pairs, and the two states could not differ.
  virtual tresult KAPI setControllerState(IBStream* state) = 0;
  virtual tresult KAPI getControllerState(IBStream* state) = 0;
  virtual int32 KAPI getParameterCount() = 0;
  virtual tresult KAPI getParameterInfo(int32 paramIndex, ParameterInfo* info) = 0;
  // `string` is a String128.
  virtual tresult KAPI getParamStringByValue(ParamID id, ParamValue valueNormalized, char16* string) = 0;
  virtual tresult KAPI getParamValueByString(ParamID id, char16* string, ParamValue* valueNormalized) = 0;
  // Normalized values run from 0 to 1; plain ones are in the parameter's own range.
  virtual ParamValue KAPI normalizedParamToPlain(ParamID id, ParamValue valueNormalized) = 0;
  virtual ParamValue KAPI plainParamToNormalized(ParamID id, ParamValue plainValue) = 0;
  virtual ParamValue KAPI getParamNormalized(ParamID id) = 0;
  virtual tresult KAPI setParamNormalized(ParamID id, ParamValue value) = 0;
  // An implementation that keeps the handler needs its own reference to it.
  virtual tresult KAPI setComponentHandler(IComponentHandler* handler) = 0;
  // The caller owns the returned reference; null means there is no view.
  virtual IPlugView* KAPI createView(FIDString name) = 0;

 protected:
  ~IEditController() = default;
};

class IHostApplication : public FUnknown {
 public:
  static const Uid& iid() { return kIidIHostApplication; }
  // `name` is room for a String128.
  virtual tresult KAPI getName(char16* name) = 0;
  virtual tresult KAPI createInstance(TUIDPointer cid, TUIDPointer iid, void** obj) = 0;

 protected:
  ~IHostApplication() = default;
};

class IMessage;

// Links a separate processor and controller (hosts connect the two when both
// answer it; our own combined object does not).
class IConnectionPoint : public FUnknown {
 public:
  static const Uid& iid() { return kIidIConnectionPoint; }
  virtual tresult KAPI connect(IConnectionPoint* other) = 0;
  virtual tresult KAPI disconnect(IConnectionPoint* other) = 0;
  virtual tresult KAPI notify(IMessage* message) = 0;

 protected:
  ~IConnectionPoint() = default;
};

// The module's exported entry points.
using GetFactoryProc = IPluginFactory* (KAPI*)();
using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();
using InitDllProc = bool (*)();
using ExitDllProc = bool (*)();

}  // namespace vst3
