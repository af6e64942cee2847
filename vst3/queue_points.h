// The host's parameter queues of one block, read in frame order. Each point
// is taken as a step to its value at its frame, the way the other formats
// apply a host's event, and the block is cut at the frames where values
// change: every piece runs with the values in force at its first frame.
#pragma once

#include "vst3_interfaces.h"

namespace vst3 {

// Receives a value for one of our parameters.
class PointTarget {
 public:
  virtual void applyPoint(int32 parameterIndex, ParamValue value) = 0;

 protected:
  ~PointTarget() = default;
};

class QueuePoints {
 public:
  // Only queues whose id is below `parameterCount` are followed. Queues
  // beyond the first kMaxQueues of ours (a host sends one per parameter) are
  // applied at the block's start with their last point. Points outside the
  // block are clamped into it; points given out of order take effect at the
  // frame reached when they are read; NaN points and points the queue will
  // not give are skipped.
  static constexpr int32 kMaxQueues = 16;

  QueuePoints(IParameterChanges* changes, int32 parameterCount, int32 frames, PointTarget& target);

  // Applies every point at or before `frame` and gives the frame of the next
  // point after it, or the block's length when none is left.
  int32 applyThrough(int32 frame);
  // Applies every point that is left.
  void applyRest();

 private:
  struct Queue {
    IParamValueQueue* queue;
    int32 parameter;
    int32 count;
    int32 next;      // the next point to read
    int32 offset;    // its frame, when `pending`
    ParamValue value;
    bool pending;
  };

  bool readPending(Queue& q);

  Queue queues_[kMaxQueues];
  int32 queueCount_ = 0;
  int32 frames_;
  PointTarget& target_;
};

}  // namespace vst3
