/*
 * Implements what a plug-in calls on the host's objects: a byte stream with one shared read and
 * write position, the parameter changes of a block, and the host context. Changes enter through
 * ParameterChangeList::add, which finds or opens the parameter's queue and appends a point to it.
 * They are read back by index, first the queue and then the point.
 */
#include "vst3_host_objects.h"

#include <algorithm>
#include <cstring>

namespace vst2host {

using namespace vst3;

// Short reads are ok with the count telling, as in the hosts plug-ins are
// written against.
tresult KAPI MemoryStream::read(void* buffer, int32 numBytes, int32* numBytesRead) {
  if (numBytesRead != nullptr) *numBytesRead = 0;
  if (buffer == nullptr || numBytes < 0) return kInvalidArgument;
  // A seek may leave the position past the end, where the subtraction would wrap around, so
  // nothing counts as available there. With 10 bytes and the position at 8, a request for 4 copies
  // 2 and still returns kResultOk.
  const std::size_t available = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
  const std::size_t count = std::min(available, static_cast<std::size_t>(numBytes));
  if (count > 0) std::memcpy(buffer, bytes_.data() + position_, count);
  position_ += count;
  if (numBytesRead != nullptr) *numBytesRead = static_cast<int32>(count);
  return kResultOk;
}

tresult KAPI MemoryStream::write(void* buffer, int32 numBytes, int32* numBytesWritten) {
  if (numBytesWritten != nullptr) *numBytesWritten = 0;
  if (buffer == nullptr || numBytes < 0) return kInvalidArgument;
  const std::size_t count = static_cast<std::size_t>(numBytes);
  // Grows only when the write passes the end, so writing in the middle keeps the tail. A gap left
  // by seeking is filled with zeros: 4 bytes, position 6 and 2 bytes written give 8, with bytes 4
  // and 5 zero.
  if (bytes_.size() < position_ + count) bytes_.resize(position_ + count);
  if (count > 0) std::memcpy(bytes_.data() + position_, buffer, count);
  position_ += count;
  if (numBytesWritten != nullptr) *numBytesWritten = numBytes;
  return kResultOk;
}

tresult KAPI MemoryStream::seek(int64 pos, int32 mode, int64* result) {
  int64 base = 0;
  if (mode == kIBSeekCur)
    base = static_cast<int64>(position_);
  else if (mode == kIBSeekEnd)
    base = static_cast<int64>(bytes_.size());
  else if (mode != kIBSeekSet)
    return kInvalidArgument;
  // A target before the start is refused and the old position kept; one past the end is accepted.
  if (base + pos < 0) return kInvalidArgument;
  position_ = static_cast<std::size_t>(base + pos);
  if (result != nullptr) *result = static_cast<int64>(position_);
  return kResultOk;
}

tresult KAPI MemoryStream::tell(int64* pos) {
  if (pos == nullptr) return kInvalidArgument;
  *pos = static_cast<int64>(position_);
  return kResultOk;
}

tresult KAPI ParameterQueue::getPoint(int32 index, int32* sampleOffset, ParamValue* value) {
  if (index < 0 || index >= count_ || sampleOffset == nullptr || value == nullptr) return kInvalidArgument;
  *sampleOffset = offsets_[index];
  *value = values_[index];
  return kResultOk;
}

tresult KAPI ParameterQueue::addPoint(int32 sampleOffset, ParamValue value, int32* index) {
  // Points stay in order of arrival; nothing here sorts them by offset.
  if (count_ == kCapacity) return kResultFalse;
  offsets_[count_] = sampleOffset;
  values_[count_] = value;
  if (index != nullptr) *index = count_;
  ++count_;
  return kResultOk;
}

bool ParameterChangeList::add(ParamID id, int32 offset, ParamValue value) {
  int32 index = 0;
  IParamValueQueue* queue = addParameterData(&id, &index);
  return queue != nullptr && queue->addPoint(offset, value, nullptr) == kResultOk;
}

IParamValueQueue* KAPI ParameterChangeList::getParameterData(int32 index) {
  return index >= 0 && index < count_ ? &queues_[index] : nullptr;
}

IParamValueQueue* KAPI ParameterChangeList::addParameterData(const ParamID* id, int32* index) {
  if (id == nullptr) return nullptr;
  for (int32 i = 0; i < count_; ++i)
    if (queues_[i].getParameterId() == *id) {
      if (index != nullptr) *index = i;
      return &queues_[i];
    }
  if (count_ == kCapacity) return nullptr;
  // clear() only zeroes the list's count, so this slot may still hold an earlier block's points
  // until reset drops them.
  queues_[count_].reset(*id);
  if (index != nullptr) *index = count_;
  return &queues_[count_++];
}

tresult KAPI HostContext::getName(char16* name) {
  if (name == nullptr) return kInvalidArgument;
  const char* text = "plughost";
  int i = 0;
  // Writes nine units, eight letters and the closing zero, which the caller's buffer must hold.
  for (; text[i] != '\0'; ++i) name[i] = static_cast<char16>(text[i]);
  name[i] = 0;
  return kResultOk;
}

tresult KAPI HostContext::createInstance(TUIDPointer /*cid*/, TUIDPointer /*iid*/, void** obj) {
  if (obj != nullptr) *obj = nullptr;
  return kNotImplemented;
}

}  // namespace vst2host
