/*
 * Turns a block's parameter queues into calls on the target. The constructor keeps a cursor per
 * followed queue, and applyThrough and applyRest both advance those cursors through readPending,
 * which holds one point that is read but not yet applied. The queue pointers are borrowed, so this
 * object must not outlive the changes it was built from.
 */
#include "queue_points.h"

#include <cmath>

namespace vst3 {

QueuePoints::QueuePoints(IParameterChanges* changes, int32 parameterCount, int32 frames, PointTarget& target)
    : frames_(frames), target_(target) {
  if (changes == nullptr) return;
  const int32 count = changes->getParameterCount();
  for (int32 i = 0; i < count; ++i) {
    IParamValueQueue* queue = changes->getParameterData(i);
    if (queue == nullptr) continue;
    const ParamID id = queue->getParameterId();
    // Ids compare as unsigned, so kNoParamId fails here, and an id that passes can serve as a
    // parameter index.
    if (id >= static_cast<ParamID>(parameterCount)) continue;
    const int32 points = queue->getPointCount();
    if (points <= 0) continue;
    // The target is called from inside this constructor, so it must be ready for values
    // beforehand.
    if (queueCount_ == kMaxQueues) {
      int32 offset = 0;
      ParamValue value = 0.0;
      if (queue->getPoint(points - 1, &offset, &value) == kResultOk)
        target_.applyPoint(static_cast<int32>(id), value);
      continue;
    }
    queues_[queueCount_++] = {queue, static_cast<int32>(id), points, 0, 0, 0.0, false};
  }
}

// Reads the queue's next readable point into its pending slot; false when
// the queue has no more.
bool QueuePoints::readPending(Queue& q) {
  while (!q.pending && q.next < q.count) {
    int32 offset = 0;
    ParamValue value = 0.0;
    const tresult result = q.queue->getPoint(q.next++, &offset, &value);
    // A NaN is no value: it is refused, and so does not cut the block.
    if (result != kResultOk || std::isnan(value)) continue;
    if (offset < 0) offset = 0;
    // In a block of 64 frames an offset of 64 or 100 becomes 63.
    if (frames_ > 0 && offset >= frames_) offset = frames_ - 1;
    q.offset = offset;
    q.value = value;
    q.pending = true;
  }
  return q.pending;
}

int32 QueuePoints::applyThrough(int32 frame) {
  int32 nextFrame = frames_;
  for (int32 i = 0; i < queueCount_; ++i) {
    Queue& q = queues_[i];
    while (readPending(q)) {
      // The point stays pending for the next call. With 64 frames and points at 10 and 40,
      // applyThrough(0) gives 10, applyThrough(10) gives 40 and applyThrough(40) gives 64.
      if (q.offset > frame) {
        if (q.offset < nextFrame) nextFrame = q.offset;
        break;
      }
      target_.applyPoint(q.parameter, q.value);
      q.pending = false;
    }
  }
  return nextFrame;
}

void QueuePoints::applyRest() {
  for (int32 i = 0; i < queueCount_; ++i) {
    Queue& q = queues_[i];
    while (readPending(q)) {
      target_.applyPoint(q.parameter, q.value);
      q.pending = false;
    }
  }
}

}  // namespace vst3
