// The host's side of the conversation: what the plug-in hears back when it
// calls the host, and a record of what it asked. One object per loaded
// plug-in; the C function handed to the entry point finds it again from the
// plug-in's AEffect record.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <vector>

#include "aeffect.h"

namespace vst2host {

// One call the plug-in made to the host.
struct HostRequest {
  VstInt32 opcode;
  VstInt32 index;
  VstIntPtr value;
  float opt;
  bool withEffect;  // the plug-in named its record (false for the first version query)
};

class HostCallback {
 public:
  static constexpr const char* kVendor = "Quillfen";
  static constexpr const char* kProduct = "plughost";
  static constexpr VstInt32 kVendorVersion = 1000;

  HostCallback() = default;
  HostCallback(const HostCallback&) = delete;
  HostCallback& operator=(const HostCallback&) = delete;
  ~HostCallback();

  // The function to hand to a plug-in's entry point.
  static audioMasterCallback function();

  // Routes the calls that name this record to this object until detach.
  void attach(AEffect* effect);
  void detach();

  // Routes calls from this thread that name no known record (the entry point
  // asking for the version before it has returned its record) to this
  // object while the guard lives.
  class EntryScope {
   public:
    explicit EntryScope(HostCallback& host);
    ~EntryScope();
    EntryScope(const EntryScope&) = delete;
    EntryScope& operator=(const EntryScope&) = delete;

   private:
    HostCallback* previous_;
  };

  void setSampleRate(float rate) { sampleRate_.store(rate); }
  void setBlockSize(VstInt32 frames) { blockSize_.store(frames); }
  // What audioMasterVersion answers; a test can pose as a host too old for the plug-in.
  void setVersionAnswer(VstIntPtr version) { versionAnswer_.store(version); }

  // What the plug-in has asked so far, oldest first (the first few thousand calls).
  std::vector<HostRequest> requests() const;

  VstIntPtr answer(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

 private:
  static constexpr std::size_t kRequestLogLimit = 4096;

  std::atomic<float> sampleRate_{44100.0f};
  std::atomic<VstInt32> blockSize_{1024};
  std::atomic<VstIntPtr> versionAnswer_{kVstVersion};
  AEffect* effect_ = nullptr;

  mutable std::mutex logMutex_;
  std::vector<HostRequest> requests_;
};

}  // namespace vst2host
