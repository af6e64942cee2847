// The object's references and interfaces, its life cycle, its buses and its
// state.
#include <new>

#include "keldarro_vst3.h"
#include "stream_bytes.h"
#include "utf16_text.h"

namespace keldarro {

using namespace vst3;

KeldarroVst3::KeldarroVst3() = default;

KeldarroVst3::~KeldarroVst3() {
  if (handler_ != nullptr) handler_->release();
}

tresult KAPI KeldarroVst3::queryInterface(TUIDPointer iid, void** obj) {
  if (obj == nullptr) return kInvalidArgument;
  void* found = nullptr;
  if (kIidFUnknown.matches(iid) || kIidIPluginBase.matches(iid) || kIidIComponent.matches(iid))
    found = static_cast<IComponent*>(this);
  else if (kIidIAudioProcessor.matches(iid))
    found = static_cast<IAudioProcessor*>(this);
  else if (kIidIEditController.matches(iid))
    found = static_cast<IEditController*>(this);
  else if (kIidIProcessContextRequirements.matches(iid))
    found = static_cast<IProcessContextRequirements*>(this);
  *obj = found;
  if (found == nullptr) return kNoInterface;
  addRef();
  return kResultOk;
}

uint32 KAPI KeldarroVst3::addRef() { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }

uint32 KAPI KeldarroVst3::release() {
  const uint32 left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

// Hosts initialize the object once as the component and, finding the
// controller on it, once more as the controller; both succeed and neither
// changes anything. The host context has no use here and is not kept.
tresult KAPI KeldarroVst3::initialize(FUnknown* /*context*/) { return kResultOk; }

tresult KAPI KeldarroVst3::terminate() {
  if (handler_ != nullptr) handler_->release();
  handler_ = nullptr;
  return kResultOk;
}

// The controller is this object; there is no class of its own to name.
tresult KAPI KeldarroVst3::getControllerClassId(char* /*classId*/) { return kNotImplemented; }

tresult KAPI KeldarroVst3::setIoMode(IoMode /*mode*/) { return kNotImplemented; }

int32 KAPI KeldarroVst3::getBusCount(MediaType type, BusDirection dir) {
  return type == kAudio && (dir == kInput || dir == kOutput) ? 1 : 0;
}

tresult KAPI KeldarroVst3::getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo* bus) {
  if (bus == nullptr || type != kAudio || (dir != kInput && dir != kOutput) || index != 0)
    return kInvalidArgument;
  *bus = BusInfo{};
  bus->mediaType = kAudio;
  bus->direction = dir;
  bus->channelCount = 2;
  copyToUtf16(dir == kInput ? "Input" : "Output", bus->name, 128);
  bus->busType = kMain;
  bus->flags = kDefaultActive;
  return kResultOk;
}

tresult KAPI KeldarroVst3::getRoutingInfo(RoutingInfo* /*inInfo*/, RoutingInfo* /*outInfo*/) {
  return kNotImplemented;
}

// The buses are always active: processing never depends on a host having
// switched them on.
tresult KAPI KeldarroVst3::activateBus(MediaType type, BusDirection dir, int32 index, TBool /*state*/) {
  return type == kAudio && (dir == kInput || dir == kOutput) && index == 0 ? kResultOk : kInvalidArgument;
}

// Nothing is set up or torn down on activation: the engine runs on from
// construction, as in every format, and any sample rate set is usable.
tresult KAPI KeldarroVst3::setActive(TBool /*state*/) { return kResultOk; }

tresult KAPI KeldarroVst3::getState(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  unsigned char block[kStateChunkSize];
  core_.saveState(block);
  return writeAll(state, block, kStateChunkSize) ? kResultOk : kResultFalse;
}

tresult KAPI KeldarroVst3::setState(IBStream* state) { return loadState(state); }

// The state is read from where the stream stands; bytes after it are left
// for whoever reads on.
tresult KeldarroVst3::loadState(IBStream* state) {
  if (state == nullptr) return kInvalidArgument;
  unsigned char block[kStateChunkSize];
  if (readUpTo(state, block, kStateChunkSize) < kStateChunkSize) return kResultFalse;
  return core_.loadState(block, kStateChunkSize) ? kResultOk : kResultFalse;
}

}  // namespace keldarro
