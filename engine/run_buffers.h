// The buffers the passes of a run hand on to each other, kept in the
// engine's room from call to call.
#pragma once

#include <cstdint>

#include "engine/control_pass.h"
#include "engine/generator.h"
#include "engine/stereo_value.h"

namespace keldarro {

// What the passes of a run hand on to each other, in one block with a layout
// of its own: where the compiler places separate arrays, a store to one can
// land 4 KiB apart from a load of another that it keeps waiting (the CPU
// tells such addresses apart by their low 12 bits first), and the speed then
// turns on the placement. In pass order.
template <int32_t kRun, int32_t kBefore>
struct RunBuffers {
  ControlRun<kRun> control;
  StereoValue guarded[kRun];
  PackedGenerators frameGenerators[kRun];  // for the dither: the generators of each frame
  StereoValue mixes[kRun];
  // a0 times stage A's inputs, and the inputs, from kBefore frames before
  // the run on.
  StereoValue scaledBlocked[kRun + kBefore];
  StereoValue blocked[kRun + kBefore];
  // The 32-bit path's filtered values, dithered in a pass of their own: the
  // dither is long for each frame but waits on nothing else, while the filter
  // pass is held by the stages' recursions.
  StereoValue filtered[kRun];
};

// The block goes through in runs of this many frames, and stage A's
// inputs from this many frames before each run on (see filterPass in
// run_passes.h).
constexpr int32_t kRun = 128;
constexpr int32_t kBefore = 2;
using CallBuffers = RunBuffers<kRun, kBefore>;
}  // namespace keldarro
