// One block of audio through an effect, in the sample type the host chose:
// interleaved file frames are spread over the effect's input channels (a
// single channel to all of them) and its output channels are interleaved
// again.
#pragma once

#include <cstddef>
#include <vector>

#include "effect.h"

namespace vst2host {

// Throws HostError when a file with `fileChannels` channels cannot feed the
// effect's inputs, or when the effect cannot process in that precision.
void checkCanProcess(Effect& effect, int fileChannels, SamplePrecision precision);

class BlockProcessor {
 public:
  BlockProcessor(Effect& effect, int fileChannels, int maxFrames, SamplePrecision precision);

  int outputChannels() const { return numOutputs_; }

  // `in` holds frames × fileChannels samples, `out` receives frames ×
  // outputChannels(); frames is at most maxFrames. The changes take effect
  // at their frames of this block.
  void process(const double* in, double* out, int frames, const ParameterChange* changes, std::size_t changeCount);

 private:
  template <typename Sample>
  void run(std::vector<std::vector<Sample>>& inputs, std::vector<std::vector<Sample>>& outputs,
           std::vector<Sample*>& inputPointers, std::vector<Sample*>& outputPointers, const double* in, double* out,
           int frames, const ParameterChange* changes, std::size_t changeCount);

  Effect& effect_;
  int fileChannels_;
  int numOutputs_;
  int maxFrames_;
  SamplePrecision precision_;
  std::vector<std::vector<float>> floatInputs_, floatOutputs_;
  std::vector<std::vector<double>> doubleInputs_, doubleOutputs_;
  // The channel arrays the effect is handed, made once.
  std::vector<float*> floatInputPointers_, floatOutputPointers_;
  std::vector<double*> doubleInputPointers_, doubleOutputPointers_;
};

}  // namespace vst2host
