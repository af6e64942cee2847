// The objects a VST 3 host hands to a plug-in: a stream over bytes in
// memory, the parameter changes of one block, the host context and the
// component handler. They live on the host's side (stack or member), so
// their reference counts are kept for the plug-in's sake and for checking
// that it balances them, and never free anything.
#pragma once

#include <atomic>
#include <cstddef>
#include <vector>

#include "vst3_interfaces.h"

namespace vst2host {

// Counts references without owning: the owner checks references() == 0
// when it is done with the object.
template <typename Interface>
class HostObject : public Interface {
 public:
  vst3::tresult KAPI queryInterface(vst3::TUIDPointer iid, void** obj) override {
    if (obj == nullptr) return vst3::kInvalidArgument;
    if (vst3::kIidFUnknown.matches(iid) || Interface::iid().matches(iid)) {
      *obj = static_cast<Interface*>(this);
      addRef();
      return vst3::kResultOk;
    }
    *obj = nullptr;
    return vst3::kNoInterface;
  }
  vst3::uint32 KAPI addRef() override { return ++references_; }
  vst3::uint32 KAPI release() override { return references_ > 0 ? --references_ : 0; }

  // References the plug-in holds now.
  vst3::uint32 references() const { return references_.load(); }

 private:
  std::atomic<vst3::uint32> references_{0};
};

// A growable stream of bytes with a read and write position.
class MemoryStream final : public HostObject<vst3::IBStream> {
 public:
  MemoryStream() = default;
  explicit MemoryStream(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}

  vst3::tresult KAPI read(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesRead) override;
  vst3::tresult KAPI write(void* buffer, vst3::int32 numBytes, vst3::int32* numBytesWritten) override;
  vst3::tresult KAPI seek(vst3::int64 pos, vst3::int32 mode, vst3::int64* result) override;
  vst3::tresult KAPI tell(vst3::int64* pos) override;

  const std::vector<unsigned char>& bytes() const { return bytes_; }
  std::size_t position() const { return position_; }
  void rewind() { position_ = 0; }

 private:
  std::vector<unsigned char> bytes_;
  std::size_t position_ = 0;
};

// One parameter's points in one block.
class ParameterQueue final : public HostObject<vst3::IParamValueQueue> {
 public:
  static constexpr vst3::int32 kCapacity = 64;

  void reset(vst3::ParamID id) {
    id_ = id;
    count_ = 0;
  }

  vst3::ParamID KAPI getParameterId() override { return id_; }
  vst3::int32 KAPI getPointCount() override { return count_; }
  vst3::tresult KAPI getPoint(vst3::int32 index, vst3::int32* sampleOffset, vst3::ParamValue* value) override;
  vst3::tresult KAPI addPoint(vst3::int32 sampleOffset, vst3::ParamValue value, vst3::int32* index) override;

 private:
  vst3::ParamID id_ = 0;
  vst3::int32 count_ = 0;
  vst3::int32 offsets_[kCapacity] = {};
  vst3::ParamValue values_[kCapacity] = {};
};

// The changes of one block: at most one queue per parameter, in the order
// the parameters were first changed, with room fixed in advance so that
// filling it for a block allocates nothing.
class ParameterChangeList final : public HostObject<vst3::IParameterChanges> {
 public:
  static constexpr vst3::int32 kCapacity = 16;

  void clear() { count_ = 0; }
  // Adds a point to the parameter's queue, making the queue if needed; false
  // when there is no room.
  bool add(vst3::ParamID id, vst3::int32 offset, vst3::ParamValue value);

  vst3::int32 KAPI getParameterCount() override { return count_; }
  vst3::IParamValueQueue* KAPI getParameterData(vst3::int32 index) override;
  vst3::IParamValueQueue* KAPI addParameterData(const vst3::ParamID* id, vst3::int32* index) override;

  // The queues, for checking their references.
  const ParameterQueue& queue(vst3::int32 index) const { return queues_[index]; }

 private:
  ParameterQueue queues_[kCapacity];
  vst3::int32 count_ = 0;
};

class HostContext final : public HostObject<vst3::IHostApplication> {
 public:
  vst3::tresult KAPI getName(vst3::char16* name) override;
  // The host makes no objects for plug-ins (no messages, no attribute lists).
  vst3::tresult KAPI createInstance(vst3::TUIDPointer cid, vst3::TUIDPointer iid, void** obj) override;
};

// Takes note of edits; a host without an editor of its own has nothing to
// do with them.
class ComponentHandler final : public HostObject<vst3::IComponentHandler> {
 public:
  vst3::tresult KAPI beginEdit(vst3::ParamID) override { return vst3::kResultOk; }
  vst3::tresult KAPI performEdit(vst3::ParamID, vst3::ParamValue) override {
    ++edits;
    return vst3::kResultOk;
  }
  vst3::tresult KAPI endEdit(vst3::ParamID) override { return vst3::kResultOk; }
  vst3::tresult KAPI restartComponent(vst3::int32 flags) override {
    restartFlags |= flags;
    return vst3::kResultOk;
  }

  int edits = 0;
  vst3::int32 restartFlags = 0;
};

}  // namespace vst2host
