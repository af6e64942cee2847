#include "host_callback.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

namespace vst2host {
namespace {

// The plug-in owns its record's `user` field in practice as often as the
// host does, so the way back from a record to its host object is kept here.
std::mutex registryMutex;
std::unordered_map<const AEffect*, HostCallback*>& registry() {
  static std::unordered_map<const AEffect*, HostCallback*> map;
  return map;
}

thread_local HostCallback* hostInEntryPoint = nullptr;

HostCallback* findHost(const AEffect* effect) {
  if (effect != nullptr) {
    std::lock_guard<std::mutex> lock(registryMutex);
    auto found = registry().find(effect);
    if (found != registry().end()) return found->second;
  }
  return hostInEntryPoint;
}

VstIntPtr VSTCALLBACK dispatchToHost(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                     float opt) {
  HostCallback* host = findHost(effect);
  if (host != nullptr) return host->answer(effect, opcode, index, value, ptr, opt);
  // A call from a thread of the plug-in's own that names no record: the
  // version is still the honest answer, everything else unsupported.
  return opcode == audioMasterVersion ? kVstVersion : 0;
}

VstIntPtr copyText(void* destination, const char* text, int limit) {
  if (destination == nullptr) return 0;
  char* out = static_cast<char*>(destination);
  const std::size_t length = std::min(std::strlen(text), static_cast<std::size_t>(limit));
  std::memcpy(out, text, length);
  out[length] = '\0';
  return 1;
}

}  // namespace

HostCallback::~HostCallback() { detach(); }

audioMasterCallback HostCallback::function() { return &dispatchToHost; }

void HostCallback::attach(AEffect* effect) {
  detach();
  std::lock_guard<std::mutex> lock(registryMutex);
  registry()[effect] = this;
  effect_ = effect;
}

void HostCallback::detach() {
  std::lock_guard<std::mutex> lock(registryMutex);
  if (effect_ != nullptr) {
    auto found = registry().find(effect_);
    if (found != registry().end() && found->second == this) registry().erase(found);
    effect_ = nullptr;
  }
}

HostCallback::EntryScope::EntryScope(HostCallback& host) : previous_(hostInEntryPoint) { hostInEntryPoint = &host; }

HostCallback::EntryScope::~EntryScope() { hostInEntryPoint = previous_; }

std::vector<HostRequest> HostCallback::requests() const {
  std::lock_guard<std::mutex> lock(logMutex_);
  return requests_;
}

VstIntPtr HostCallback::answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                               float opt) {
  {
    std::lock_guard<std::mutex> lock(logMutex_);
    if (requests_.size() < kRequestLogLimit) requests_.push_back({opcode, index, value, opt, effect != nullptr});
  }
  switch (opcode) {
    case audioMasterVersion:
      return versionAnswer_.load();
    case audioMasterGetSampleRate:
      return static_cast<VstIntPtr>(sampleRate_.load());
    case audioMasterGetBlockSize:
      return blockSize_.load();
    case audioMasterGetVendorString:
      return copyText(ptr, kVendor, kVstMaxVendorStrLen);
    case audioMasterGetProductString:
      return copyText(ptr, kProduct, kVstMaxProductStrLen);
    case audioMasterGetVendorVersion:
      return kVendorVersion;
    default:
      // No time info, no MIDI, no window, no automation to record: a host
      // answers 0 to what it does not support.
      return 0;
  }
}

}  // namespace vst2host
